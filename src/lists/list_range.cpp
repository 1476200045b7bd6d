// The range of records to print, as --records writes it.

#include <charconv>

#include "lists/label_list.h"

namespace {

// Most records a range may name.
constexpr long long MaxRecordNumber = 999999999999;

// A record number from text, 1 or more; false for anything else.
bool ParseRecordNumber(std::string_view text, long long& number) {
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, number);
  return !text.empty() && fault == std::errc{} && stop == end && number >= 1 &&
         number <= MaxRecordNumber;
}

}  // namespace

bool ParseRecordRange(const std::string& text, RecordRange& range) {
  const size_t dash = text.find('-');
  const std::string_view view(text);
  RecordRange parsed;
  if (!ParseRecordNumber(view.substr(0, dash), parsed.From)) return false;
  if (dash == std::string::npos) {
    parsed.To = parsed.From;
  } else if (dash + 1 < text.size()) {
    if (!ParseRecordNumber(view.substr(dash + 1), parsed.To) || parsed.To < parsed.From)
      return false;
  }
  range = parsed;
  return true;
}
