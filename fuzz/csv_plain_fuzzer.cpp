// Any bytes, line by line, through libcsv as the CSV reader sets it up (each line fed with its
// LF) and, for each line that starts a row, through the splitters the reader uses instead of
// libcsv: the delimiter splitter for a line without a double quote, the quote splitter for a line
// whose quoted fields it takes as simple. Each must hand out the fields libcsv hands out, and one
// row end, and libcsv must accept every line they take. The first byte picks the delimiter:
// comma, semicolon, tab or bar.

#include <csv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lists/csv_plain.h"

namespace {

// The delimiters a CSV list may have.
constexpr char Delimiters[] = {',', ';', '\t', '|'};

// The callbacks made for one line: "F" and the field's bytes for a field, "R" and the character
// for a row end.
using Calls = std::vector<std::string>;

void NoteField(void* bytes, size_t length, void* data) {
  const char* text = static_cast<const char*>(bytes);
  static_cast<Calls*>(data)->push_back(
      "F" + std::string(text == nullptr ? "" : text, text == nullptr ? 0 : length));
}

void NoteRowEnd(int c, void* data) {
  static_cast<Calls*>(data)->push_back("R" + std::to_string(c));
}

// libcsv's calls for line and its LF; false when it refused the line or left a field open (the
// parser is then started afresh).
bool ParseWithLibrary(csv_parser& parser, char delimiter, std::string_view line, Calls& calls) {
  static const char LineEnd = '\n';
  SetCsvRowEnds(parser, line);
  const bool parsed =
      csv_parse(&parser, line.data(), line.size(), NoteField, NoteRowEnd, &calls) == line.size() &&
      csv_parse(&parser, &LineEnd, 1, NoteField, NoteRowEnd, &calls) == 1;
  if (!parsed) {
    csv_free(&parser);
    StartCsvParser(parser, delimiter);
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char delimiter = Delimiters[data[0] % sizeof Delimiters];
  csv_parser parser = {};
  StartCsvParser(parser, delimiter);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  bool open = false;  // a quoted field runs on from the line before
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    Calls library;
    const bool parsed = ParseWithLibrary(parser, delimiter, line, library);
    const bool wasOpen = open;
    // Still in a quoted field when the line ended no row: it opened one, or one ran through it.
    const bool rowEnded = !library.empty() && library.back()[0] == 'R';
    open = parsed && !rowEnded && (wasOpen || !line.empty());
    if (wasOpen || line.empty()) continue;  // an empty line is no row, for libcsv either
    Calls split;
    auto note = [&](const char* bytes, size_t length) {
      split.push_back("F" + std::string(bytes, length));
    };
    if (IsPlainCsvLine(line)) {
      ForEachPlainCsvField(line, delimiter, note);
    } else if (!ForEachQuotedCsvField(line, delimiter, note)) {
      continue;
    }
    split.push_back("R" + std::to_string('\n'));
    if (!parsed || split != library) std::abort();
  }
  csv_free(&parser);
  return 0;
}
