// Splitting a CSV line that has no quotes at its delimiters.

#include "lists/csv_plain.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

void SplitPlainCsvLine(std::string_view line, char delimiter, CsvFieldTaker takeField,
                       CsvRowEnder endRow, void* data) {
  if (line.empty()) return;
  // libcsv hands its fields over as writable bytes; these are only read.
  char* const bytes = const_cast<char*>(line.data());
  const size_t size = line.size();
  size_t start = 0;
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte equal to the delimiter becomes zero, and each zero byte gets
    // its high bit set, exactly (no borrow crosses bytes), lowest address first.
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7F;
    const uint64_t pattern = Ones * static_cast<unsigned char>(delimiter);
    for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + at, sizeof word);
      word ^= pattern;
      for (uint64_t zeros = ~(((word & Low7) + Low7) | word | Low7); zeros != 0;
           zeros &= zeros - 1) {
        const size_t found = at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
        takeField(bytes + start, found - start, data);
        start = found + 1;
      }
    }
  }
  for (; at < size; ++at) {
    if (bytes[at] != delimiter) continue;
    takeField(bytes + start, at - start, data);
    start = at + 1;
  }
  takeField(bytes + start, size - start, data);
  endRow('\n', data);
}
