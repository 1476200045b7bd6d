// Any bytes, line by line, through libcsv as the CSV reader sets it up and, for each line without
// a double quote or CR, through the comma splitter too: both must hand out the same fields and
// row ends, and libcsv must accept every such line.

#include <csv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lists/csv_plain.h"

namespace {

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

// Blanks are data, as for the CSV reader.
int IsNoSpace(unsigned char /*c*/) { return 0; }

void StartParser(csv_parser& parser) {
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&parser, IsNoSpace);
}

// libcsv's calls for line; false when it refused the line (the parser is then started afresh).
bool ParseWithLibrary(csv_parser& parser, std::string_view line, Calls& calls) {
  const bool parsed =
      csv_parse(&parser, line.data(), line.size(), NoteField, NoteRowEnd, &calls) == line.size() &&
      csv_fini(&parser, NoteField, NoteRowEnd, &calls) == 0;
  if (!parsed) {
    csv_free(&parser);
    StartParser(parser);
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  csv_parser parser = {};
  StartParser(parser);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    Calls library;
    const bool parsed = ParseWithLibrary(parser, line, library);
    if (!IsPlainCsvLine(line)) continue;
    Calls split;
    SplitPlainCsvLine(line, NoteField, NoteRowEnd, &split);
    if (!parsed || split != library) std::abort();
  }
  csv_free(&parser);
  return 0;
}
