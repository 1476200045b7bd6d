// libcsv set up as the CSV reader uses it, and the test of a line without quotes.

#include "lists/csv_plain.h"

namespace {

// Blanks are data in CSV: leading and trailing spaces of a field are kept.
int IsNoSpace(unsigned char /*c*/) { return 0; }

// Only the LF fed after each line ends a row.
int IsRowEnd(unsigned char c) { return c == '\n' ? 1 : 0; }

}  // namespace

void StartCsvParser(csv_parser& parser, char delimiter) {
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&parser, IsNoSpace);
  if (delimiter != 0) csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
}

void SetCsvRowEnds(csv_parser& parser, std::string_view line) {
  csv_set_term_func(&parser, line.find('\r') == std::string_view::npos ? nullptr : IsRowEnd);
}

bool IsPlainCsvLine(std::string_view line) { return line.find('"') == std::string_view::npos; }
