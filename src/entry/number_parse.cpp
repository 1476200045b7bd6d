// Number conversion: leading blanks, an optional sign, then "$" and hexadecimal digits or decimal
// digits, all within the signed 32-bit range.

#include "entry/number_parse.h"

namespace {

// Largest magnitudes the signed 32-bit range holds, for a positive and for a negative number.
constexpr int64_t LargestPositive = 2147483647;
constexpr int64_t LargestNegative = 2147483648;

// The value of character as a digit of base (10 or 16), or -1 when it is not one.
int DigitValue(unsigned char character, int base) {
  if (character >= '0' && character <= '9') return character - '0';
  if (base == 16 && character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (base == 16 && character >= 'a' && character <= 'f') return character - 'a' + 10;
  return -1;
}

// The failed conversion that stopped at the 0-based index.
ParsedNumber StoppedAt(int index) { return {0, static_cast<int16_t>(index + 1)}; }

}  // namespace

ParsedNumber ParseNumber(const ScratchText& text) {
  int index = 0;
  while (index < text.Length && text.Chars[index] == ' ') ++index;
  bool negative = false;
  if (index < text.Length && (text.Chars[index] == '+' || text.Chars[index] == '-')) {
    negative = text.Chars[index] == '-';
    ++index;
  }
  int base = 10;
  if (index < text.Length && text.Chars[index] == '$') {
    base = 16;
    ++index;
  }
  if (index >= text.Length) return StoppedAt(index);
  int64_t limit = negative ? LargestNegative : LargestPositive;
  int64_t magnitude = 0;
  for (; index < text.Length; ++index) {
    int digit = DigitValue(text.Chars[index], base);
    if (digit < 0) return StoppedAt(index);
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return StoppedAt(index);
  }
  return {static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}
