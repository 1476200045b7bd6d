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
// what is wrong in the text of fault.
bool MakeReference(std::string_view name, TemplatePart& part, ListFault& fault) {
  name = TrimBlanks(name);
  if (name.empty()) {
    fault.Text = "'{}' names no field";
    return false;
  }
  if (name.find('{') != std::string_view::npos) {
    fault.Text = "'{' inside a field reference (write {{ for a brace)";
    return false;
  }
  int number = 0;
  auto [stop, problem] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (problem == std::errc{} && stop == name.data() + name.size()) {
    if (number < 1 || number > MaxFieldNumber) {
      fault.Text = "{" + std::string(name) + "}: fields are numbered from 1 to 99999";
      return false;
    }
    part.Field = number - 1;
    return true;
  }
  part.Text = std::string(name);
  part.Named = true;
  return true;
}

// Reads one template line into parts; false with what is wrong in the text of fault.
bool ParseLine(std::string_view text, std::vector<TemplatePart>& parts, bool& named,
               ListFault& fault) {
  parts.clear();
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
      AddText(parts, text.substr(at, 1));
      at += 2;
    } else if (c == '}') {
      fault.Text = "'}' without '{' (write }} for a brace)";
      return false;
    } else if (c == '{') {
      const size_t close = text.find('}', at);
      if (close == std::string_view::npos) {
        fault.Text = "'{' without '}' (write {{ for a brace)";
        return false;
      }
      TemplatePart part;
      if (!MakeReference(text.substr(at + 1, close - at - 1), part, fault)) return false;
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

// True when the header name field is name exactly.
bool IsSameName(std::string_view field, const std::string& name) { return field == name; }

// True when the header name field is name in another case.
bool IsNameInAnyCase(std::string_view field, const std::string& name) {
  return field.size() == name.size() && strncasecmp(field.data(), name.data(), name.size()) == 0;
}

// The fields whose header name is name: those that match it exactly, else those that match it
// ignoring case; blanks around header names are not counted. Empty when there is none.
std::vector<int> FindHeaderFields(const std::vector<std::string>& header, const std::string& name) {
  std::vector<int> found;
  for (auto matches : {IsSameName, IsNameInAnyCase}) {
    for (size_t i = 0; i < header.size(); ++i) {
      if (matches(TrimBlanks(header[i]), name)) found.push_back(static_cast<int>(i));
    }
    if (!found.empty()) break;
  }
  return found;
}

// The header's names, for the message of a name that is not there: "Name, Street, Town".
std::string ListHeaderNames(const std::vector<std::string>& header) {
  std::string names;
  for (const std::string& name : header) {
    if (!names.empty()) names += ", ";
    names += TrimBlanks(name);
  }
  return names;
}

}  // namespace

bool ParseTemplate(const std::string (&lines)[MessageLineCount], ListTemplate& result,
                   ListFault& fault) {
  result = {};
  bool parsed = true;
  for (int n = 0; n < MessageLineCount; ++n) {
    ListFault wrong;
    if (!ParseLine(lines[n], result.Lines[n], result.Named, wrong) && parsed) {
      SetFault(fault, 0,
               "template line " + std::to_string(n + 1) + " '" + lines[n] + "': " + wrong.Text,
               ExitUsage);
      parsed = false;
    }
    for (const TemplatePart& part : result.Lines[n]) result.Active |= part.Field >= 0 || part.Named;
  }
  return parsed;
}

bool ResolveTemplateNames(ListTemplate& result, const std::vector<std::string>& header,
                          ListFault& fault) {
  for (std::vector<TemplatePart>& line : result.Lines) {
    for (TemplatePart& part : line) {
      if (!part.Named) continue;
      const std::vector<int> fields = FindHeaderFields(header, part.Text);
      if (fields.size() == 1) {
        part.Field = fields[0];
        continue;
      }
      if (fields.empty()) {
        fault.Text =
            "no field named '" + part.Text + "' in the header (" + ListHeaderNames(header) + ")";
        fault.Status = ExitUsage;
      } else {
        fault.Text = "the header names '" + part.Text + "' more than once (fields " +
                     std::to_string(fields[0] + 1) + " and " + std::to_string(fields[1] + 1) +
                     "): the template cannot tell which it means";
        fault.Status = ExitDataError;
      }
      return false;
    }
  }
  return true;
}
