#pragma once
// CSV lines split without the parser: a line without quotes at its delimiters, and a line whose
// quoted fields are simple (closed on the line, without doubled quotes) at its quotes and
// delimiters. RFC 4180 gives exactly those fields, and a differential fuzz target holds both to
// what libcsv makes of the same line; libcsv keeps every other line (doubled quotes, a field
// running on over line breaks, and the lines it refuses).

#include <csv.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// Calls take(bytes, length) for each field of line, the first to the last, when line starts a
// row and its quoted fields are simple: a field either holds no double quote, or opens with one
// and closes with the next, which the delimiter or the line's end follows; take gets what lies
// between the quotes. The closing quote is found by memchr, not byte by byte. False for any other
// line (take may have been called for the fields before the one that is not simple), which the
// parser then reads.
template <typename Take>
inline bool ForEachQuotedCsvField(std::string_view line, char delimiter, Take take) {
  const char* at = line.data();
  const char* const end = at + line.size();
  for (;;) {
    const char* stop = nullptr;  // the delimiter or the line's end after the field
    if (at < end && *at == '"') {
      const auto* close =
          static_cast<const char*>(memchr(at + 1, '"', static_cast<size_t>(end - at - 1)));
      if (close == nullptr || (close + 1 < end && close[1] != delimiter)) return false;
      take(at + 1, static_cast<size_t>(close - at - 1));
      stop = close + 1;
    } else {
      stop = static_cast<const char*>(memchr(at, delimiter, static_cast<size_t>(end - at)));
      if (stop == nullptr) stop = end;
      if (memchr(at, '"', static_cast<size_t>(stop - at)) != nullptr) return false;
      take(at, static_cast<size_t>(stop - at));
    }
    if (stop == end) return true;
    at = stop + 1;
  }
}
