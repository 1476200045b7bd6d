// Form files: reading and checking with toml++, and the fixed layout they are written in.

#include "files/form_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "entry/field_rules.h"
#include "files/form_values.h"
#include "files/limit_texts.h"
#include "files/toml_reader.h"
#include "transport/printer_device.h"

namespace {

// Largest form file read; a form is a few hundred bytes.
constexpr off_t LargestFormFile = off_t{64} * 1024;

// One fault found in a form file: the line it is on and what is wrong.
struct FormFault {
  int Line;
  std::string Text;
};

// The line of a node of the parsed document (1 when toml++ does not know it).
int LineOf(const toml::source_region& source) {
  return source.begin.line > 0 ? static_cast<int>(source.begin.line) : 1;
}

// Reads the lines array into form.
void ReadLines(const toml::node& node, int keyLine, LabelFormRecord& form,
               std::vector<FormFault>& faults) {
  const toml::array* lines = node.as_array();
  if (lines == nullptr) {
    faults.push_back({keyLine, "lines: must be a list of strings"});
    return;
  }
  for (size_t i = 0; i < lines->size(); ++i) {
    const toml::node& element = (*lines)[i];
    int line = LineOf(element.source());
    std::string label = "lines: line " + std::to_string(i + 1) + " ";
    if (i >= static_cast<size_t>(MessageLineCount)) {
      faults.push_back({line, FilledText<"lines: at most % lines", MessageLineCount>.Chars});
      return;
    }
    const toml::value<std::string>* text = element.as_string();
    if (text == nullptr) {
      faults.push_back({line, label + "must be a string"});
      continue;
    }
    const char* fault = MessageLineFault(text->get());
    if (fault != nullptr) {
      faults.push_back({line, label + fault});
      continue;
    }
    StoreMessageLine(form, static_cast<int>(i) + 1, text->get());
  }
  for (size_t i = lines->size(); i < static_cast<size_t>(MessageLineCount); ++i)
    StoreMessageLine(form, static_cast<int>(i) + 1, "");
}

// A whole number of key in range as judged by fits; null after noting a fault.
std::optional<int32_t> ReadNumber(const toml::node& node, int keyLine, const char* key,
                                  bool (*fits)(int32_t), const char* range,
                                  std::vector<FormFault>& faults) {
  const toml::value<int64_t>* number = node.as_integer();
  if (number == nullptr) {
    faults.push_back({keyLine, std::string(key) + ": must be a whole number"});
    return std::nullopt;
  }
  int64_t value = number->get();
  if (value < INT32_MIN || value > INT32_MAX || !fits(static_cast<int32_t>(value))) {
    faults.push_back({keyLine, std::string(key) + ": must be " + range});
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// Checks the parsed document and puts its values into form; the faults found, in any order.
std::vector<FormFault> ReadFormTable(const toml::table& table, LabelFormRecord& form) {
  std::vector<FormFault> faults;
  int columnsLine = 0;
  int startLine = 0;
  for (const auto& [key, node] : table) {
    int keyLine = LineOf(key.source());
    const std::string_view name = key.str();
    if (name == "lines") {
      ReadLines(node, keyLine, form, faults);
    } else if (name == "columns" || name == "start") {
      bool columns = name == "columns";
      auto value = ReadNumber(node, keyLine, columns ? "columns" : "start", ColumnValueFits,
                              ColumnRangeText, faults);
      if (!value) continue;
      (columns ? form.ColumnCount : form.StartColumn) = static_cast<int16_t>(*value);
      (columns ? columnsLine : startLine) = keyLine;
    } else if (name == "amount") {
      auto value = ReadNumber(node, keyLine, "amount", RowCountFits, AmountRangeText, faults);
      if (value) form.RowCount = *value;
    } else if (name == "port") {
      const toml::value<std::string>* port = node.as_string();
      if (port == nullptr) {
        faults.push_back({keyLine, "port: must be a string"});
      } else if (!StorePort(form, port->get())) {
        faults.push_back({keyLine, "port: must be LPT1, LPT2 or LPT3"});
      }
    } else {
      faults.push_back({keyLine, "unknown key '" + std::string(name) + "'"});
    }
  }
  if ((columnsLine != 0 || startLine != 0) && !ColumnsFit(form.ColumnCount, form.StartColumn))
    faults.push_back({std::max(columnsLine, startLine), ColumnsFitFault});
  return faults;
}

// TOML's basic string for a message line: quotes and backslashes escaped, nothing else needs it.
std::string QuoteLine(std::string_view text) {
  std::string quoted = "\"";
  for (char character : text) {
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += character;
  }
  return quoted + "\"";
}

}  // namespace

void KeepFormFileFromPrinting(int descriptor) {
  static constexpr char Reason[] = "the form file";
  struct stat info {};
  if (fstat(descriptor, &info) == 0) KeepFileFromPrinting(info.st_dev, info.st_ino, Reason);
}

std::string ReadFormDescriptor(int descriptor, std::string& text) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  text.clear();
  char chunk[4096];
  for (;;) {
    ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::strerror(errno);
    if (count == 0) return {};
    text.append(chunk, static_cast<size_t>(count));
    if (static_cast<off_t>(text.size()) > LargestFormFile) return "too large for a form file";
  }
}

Outcome ParseFormText(const std::string& path, const std::string& text, LabelFormRecord& form) {
  LabelFormRecord read = form;
  std::vector<FormFault> faults;
  try {
    toml::table table = toml::parse(text, path);
    faults = ReadFormTable(table, read);
  } catch (const toml::parse_error& error) {
    faults.push_back({LineOf(error.source()), std::string(error.description())});
  }
  if (faults.empty()) {
    form = read;
    return {};
  }
  auto first =
      std::min_element(faults.begin(), faults.end(),
                       [](const FormFault& a, const FormFault& b) { return a.Line < b.Line; });
  return Failure(ExitDataError, path + ":" + std::to_string(first->Line) + ": " + first->Text);
}

FormFileRead ReadFormFile(const std::string& path, LabelFormRecord& form) {
  FormFileRead outcome;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    outcome.State = errno == ENOENT ? FormFileState::Missing : FormFileState::Read;
    outcome.Error = Failure(ExitNoInput, path + ": " + std::strerror(errno));
    return outcome;
  }
  std::string text;
  std::string reason = ReadFormDescriptor(descriptor, text);
  KeepFormFileFromPrinting(descriptor);
  close(descriptor);
  outcome.Error =
      reason.empty() ? ParseFormText(path, text, form) : Failure(ExitNoInput, path + ": " + reason);
  return outcome;
}

std::string FormatFormFile(const LabelFormRecord& form) {
  std::string text = "# Stikwell label form\nlines = [";
  for (int n = 1; n <= MessageLineCount; ++n) {
    if (n > 1) text += ", ";
    text += QuoteLine(MessageLineText(form, n));
  }
  text += "]\n";
  text += "columns = " + std::to_string(form.ColumnCount) + "\n";
  text += "start = " + std::to_string(form.StartColumn) + "\n";
  text += "amount = " + std::to_string(form.RowCount) + "\n";
  text += "port = \"" + std::string(PortName(form)) + "\"\n";
  return text;
}
