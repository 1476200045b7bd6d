#pragma once
// CSV lines without quotes, split at their delimiters without the parser: RFC 4180 gives exactly
// those fields, and a differential fuzz target holds this to what libcsv makes of the same line.

#include <csv.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// libcsv's callbacks: one for each field (its bytes and length), one at the end of a row.
using CsvFieldTaker = void (*)(void* bytes, size_t length, void* data);
using CsvRowEnder = void (*)(int c, void* data);

// Sets parser up as the CSV reader uses it: strict, blanks kept as data, fields split at
// delimiter (',' when it is 0); SetCsvRowEnds before each line then makes only LF end a row.
void StartCsvParser(csv_parser& parser, char delimiter);

// Before line is fed to parser: a CR in it is made a character of its field, not a row end. The
// parser's own test of row ends costs less than a callback for every character, so the
// callback is set only for a line that holds a CR.
void SetCsvRowEnds(csv_parser& parser, std::string_view line);

// True when line holds no double quote, so that its fields are what lies between its
// delimiters.
bool IsPlainCsvLine(std::string_view line);

// Calls takeField for each field of a plain line and endRow('\n', data) after the last, as
// csv_parse does for the line and its LF under StartCsvParser;
// an empty line is no row and calls neither.
void SplitPlainCsvLine(std::string_view line, char delimiter, CsvFieldTaker takeField,
                       CsvRowEnder endRow, void* data);

// Calls take(bytes, length) for each field of a plain line, the first to the last, where the
// line's delimiters split it: eight bytes at a time, a byte equal to the delimiter made zero and
// each zero byte's high bit then set, exactly (no borrow crosses bytes), lowest address first.
template <typename Take>
inline void ForEachPlainCsvField(std::string_view line, char delimiter, Take take) {
  const char* const bytes = line.data();
  const size_t size = line.size();
  size_t start = 0;
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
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
        take(bytes + start, found - start);
        start = found + 1;
      }
    }
  }
  for (; at < size; ++at) {
    if (bytes[at] != delimiter) continue;
    take(bytes + start, at - start);
    start = at + 1;
  }
  take(bytes + start, size - start);
}
