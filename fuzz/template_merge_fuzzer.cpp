// Any bytes as the five lines of a template, a header row and a record, cut at LF (the header and
// the record then at commas): the template reader and merge against a reference written here
// from the rules ({{ and }} are braces, {N} is field N from 1 to 99999, {Name} the field under
// that header name, matched exactly, else ignoring case, blanks around names not counted). Checks:
// both accept and refuse the same templates; a template they accept is active exactly when it
// holds a reference; its names resolve, fail or are found twice alike; and each merged line is
// the reference's.

#include <strings.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/list_template.h"

namespace {

// The pieces of text cut at separator.
std::vector<std::string> Cut(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (;;) {
    const size_t end = text.find(separator);
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

// text without the spaces and tabs around it.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// How the reference resolved a name: the field, none, or more than one.
enum class Found { One, None, Twice };

// The field of header whose name is name, as the reference finds it.
Found FindName(const std::vector<std::string>& header, std::string_view name, size_t& field) {
  for (const bool anyCase : {false, true}) {
    int matches = 0;
    for (size_t i = 0; i < header.size(); ++i) {
      const std::string_view candidate = Trim(header[i]);
      const bool same = anyCase ? candidate.size() == name.size() &&
                                      strncasecmp(candidate.data(), name.data(), name.size()) == 0
                                : candidate == name;
      if (same && matches++ == 0) field = i;
    }
    if (matches == 1) return Found::One;
    if (matches > 1) return Found::Twice;
  }
  return Found::None;
}

// One template line merged by the reference, or nothing when the line is no template; sets
// references when the line holds one, and names to the worst name lookup.
std::optional<std::string> MergeByReference(std::string_view line,
                                            const std::vector<std::string>& header,
                                            const std::vector<std::string>& record,
                                            bool& references, Found& names) {
  std::string merged;
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if ((c == '{' || c == '}') && at + 1 < line.size() && line[at + 1] == c) {
      merged += c;
      ++at;
      continue;
    }
    if (c == '}') return std::nullopt;
    if (c != '{') {
      merged += c;
      continue;
    }
    const size_t close = line.find('}', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = Trim(line.substr(at + 1, close - at - 1));
    at = close;
    if (name.empty() || name.find('{') != std::string_view::npos) return std::nullopt;
    references = true;
    int number = 0;
    const auto [stop, fault] = std::from_chars(name.data(), name.data() + name.size(), number);
    size_t field = 0;
    if (fault == std::errc{} && stop == name.data() + name.size()) {
      if (number < 1 || number > 99999) return std::nullopt;
      field = static_cast<size_t>(number - 1);
    } else {
      const Found found = FindName(header, name, field);
      if (found != Found::One) {
        if (names == Found::One || found == Found::None) names = found;
        continue;
      }
    }
    if (field < record.size()) merged += record[field];
  }
  return merged;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts =
      Cut(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
  std::string lines[MessageLineCount];
  for (int n = 0; n < MessageLineCount && static_cast<size_t>(n) < parts.size(); ++n)
    lines[n] = parts[static_cast<size_t>(n)];
  const std::vector<std::string> header = parts.size() > MessageLineCount
                                              ? Cut(parts[MessageLineCount], ',')
                                              : std::vector<std::string>{};
  const std::vector<std::string> record = parts.size() > MessageLineCount + 1
                                              ? Cut(parts[MessageLineCount + 1], ',')
                                              : std::vector<std::string>{};

  bool references = false;
  Found names = Found::One;
  bool accepted = true;
  std::optional<std::string> expected[MessageLineCount];
  for (int n = 0; n < MessageLineCount; ++n) {
    expected[n] = MergeByReference(lines[n], header, record, references, names);
    accepted &= expected[n].has_value();
  }

  ListTemplate result;
  ListFault fault;
  if (ParseTemplate(lines, result, fault) != accepted) std::abort();
  if (!accepted) {
    if (fault.Text.empty() || fault.Status != ExitUsage) std::abort();
    return 0;
  }
  if (result.Active != references) std::abort();
  const bool resolved = ResolveTemplateNames(result, header, fault);
  if (resolved != (names == Found::One)) std::abort();
  if (!resolved) {
    // The first name that fails decides; the reference keeps a missing name over a doubled one.
    if (fault.Status != ExitUsage && fault.Status != ExitDataError) std::abort();
    if (names == Found::Twice && fault.Status != ExitDataError) std::abort();
    return 0;
  }
  for (int n = 0; n < MessageLineCount; ++n) {
    std::string merged;
    MergeTemplateLine(
        result, n,
        [&](size_t i) {
          return i < record.size() ? std::string_view(record[i]) : std::string_view();
        },
        merged);
    if (merged != *expected[n]) std::abort();
  }
  return 0;
}
