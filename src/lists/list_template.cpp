// Reading the template out of the form's lines and matching its names against a header row.

#include "lists/list_template.h"

#include <strings.h>

#include <charconv>

namespace {

// Highest field number a reference may name.
constexpr int MaxFieldNumber = 99999;

// text without the blanks around it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Adds literal text to a line, joined to the text before it.
void AddText(std::vector<TemplatePart>& line, std::string_view text) {
  if (line.empty() || line.back().Field >= 0 || line.back().Named) line.push_back({});
  line.back().Text += text;
}

// The reference written between braces as name: a field number or a header name; false with
// what is wrong in error.
bool MakeReference(std::string_view name, TemplatePart& part, std::string& error) {
  name = TrimBlanks(name);
  if (name.empty()) {
    error = "'{}' names no field";
    return false;
  }
  if (name.find('{') != std::string_view::npos) {
    error = "'{' inside a field reference (write {{ for a brace)";
    return false;
  }
  int number = 0;
  auto [stop, fault] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (fault == std::errc{} && stop == name.data() + name.size()) {
    if (number < 1 || number > MaxFieldNumber) {
      error = "{" + std::string(name) + "}: fields are numbered from 1 to 99999";
      return false;
    }
    part.Field = number - 1;
    return true;
  }
  part.Text = std::string(name);
  part.Named = true;
  return true;
}

// Reads one template line into parts; false with what is wrong in error.
bool ParseLine(std::string_view text, std::vector<TemplatePart>& parts, bool& named,
               std::string& error) {
  parts.clear();
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
      AddText(parts, text.substr(at, 1));
      at += 2;
    } else if (c == '}') {
      error = "'}' without '{' (write }} for a brace)";
      return false;
    } else if (c == '{') {
      const size_t close = text.find('}', at);
      if (close == std::string_view::npos) {
        error = "'{' without '}' (write {{ for a brace)";
        return false;
      }
      TemplatePart part;
      if (!MakeReference(text.substr(at + 1, close - at - 1), part, error)) return false;
      named |= part.Named;
      parts.push_back(part);
      at = close + 1;
    } else {
      const size_t next = text.find_first_of("{}", at);
      const size_t end = next == std::string_view::npos ? text.size() : next;
      AddText(parts, text.substr(at, end - at));
      at = end;
    }
  }
  return true;
}

// The field whose header name is name: exactly, else ignoring case; -1 when there is none.
int FindHeaderField(const std::vector<std::string>& header, const std::string& name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (TrimBlanks(header[i]) == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string_view field = TrimBlanks(header[i]);
    if (field.size() == name.size() && strncasecmp(field.data(), name.data(), name.size()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool ParseTemplate(const std::string (&lines)[MessageLineCount], ListTemplate& result,
                   std::string& error) {
  result = {};
  bool parsed = true;
  for (int n = 0; n < MessageLineCount; ++n) {
    std::string fault;
    if (!ParseLine(lines[n], result.Lines[n], result.Named, fault) && parsed) {
      error = "template line " + std::to_string(n + 1) + " '" + lines[n] + "': " + fault;
      parsed = false;
    }
    for (const TemplatePart& part : result.Lines[n]) result.Active |= part.Field >= 0 || part.Named;
  }
  return parsed;
}

bool ResolveTemplateNames(ListTemplate& result, const std::vector<std::string>& header,
                          std::string& error) {
  for (std::vector<TemplatePart>& line : result.Lines) {
    for (TemplatePart& part : line) {
      if (!part.Named) continue;
      part.Field = FindHeaderField(header, part.Text);
      if (part.Field >= 0) continue;
      std::string names;
      for (const std::string& name : header) {
        if (!names.empty()) names += ", ";
        names += TrimBlanks(name);
      }
      error = "no field named '" + part.Text + "' in the header (" + names + ")";
      return false;
    }
  }
  return true;
}
