// Splitting a CSV line that has no quotes at its commas.

#include "lists/csv_plain.h"

bool IsPlainCsvLine(std::string_view line) {
  bool quoteOrCr = false;
  for (char c : line) quoteOrCr |= c == '"' || c == '\r';
  return !quoteOrCr;
}

void SplitPlainCsvLine(std::string_view line, CsvFieldTaker takeField, CsvRowEnder endRow,
                       void* data) {
  if (line.empty()) return;
  for (;;) {
    const size_t comma = line.find(',');
    const size_t length = comma == std::string_view::npos ? line.size() : comma;
    // libcsv hands its fields over as writable bytes; these are only read.
    takeField(const_cast<char*>(line.data()), length, data);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  endRow(-1, data);
}
