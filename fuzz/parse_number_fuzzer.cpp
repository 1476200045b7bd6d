// ParseNumber against a reference conversion written the other way round: the reference first
// finds where the digits of the number end, then converts the digit run with 128-bit arithmetic
// and finds where a prefix of it first left the signed 32-bit range. The two must agree on the
// value and the error position of every text of up to 255 bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "entry/number_parse.h"

namespace {

// The reference's answer.
struct Reference {
  int32_t Value;
  int ErrorPosition;
};

// The digit value of byte in base, or -1.
int ReferenceDigit(uint8_t byte, int base) {
  static constexpr char Digits[] = "0123456789abcdef";
  uint8_t lower = byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
  for (int value = 0; value < base; ++value) {
    if (Digits[value] == lower) return value;
  }
  return -1;
}

Reference ReferenceParse(const uint8_t* text, int length) {
  int at = 0;
  while (at < length && text[at] == ' ') ++at;
  bool negative = at < length && text[at] == '-';
  if (at < length && (text[at] == '-' || text[at] == '+')) ++at;
  int base = at < length && text[at] == '$' ? 16 : 10;
  if (base == 16) ++at;
  // The run of digits and the first byte after it, if any.
  int first = at;
  int end = first;
  while (end < length && ReferenceDigit(text[end], base) >= 0) ++end;
  if (end == first) return {0, first + 1};
  // The first digit at which the magnitude of the prefix so far is out of range.
  const __int128 limit =
      negative ? static_cast<__int128>(1) << 31 : (static_cast<__int128>(1) << 31) - 1;
  __int128 magnitude = 0;
  for (int i = first; i < end; ++i) {
    magnitude = magnitude * base + ReferenceDigit(text[i], base);
    if (magnitude > limit) return {0, i + 1};
  }
  if (end < length) return {0, end + 1};
  __int128 value = negative ? -magnitude : magnitude;
  return {static_cast<int32_t>(value), 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) return -1;
  ScratchText text = {};
  for (size_t i = 0; i < size; ++i) AppendChar(text, data[i]);
  ParsedNumber got = ParseNumber(text);
  Reference want = ReferenceParse(data, static_cast<int>(size));
  if (got.Value != want.Value || got.ErrorPosition != want.ErrorPosition) {
    std::fprintf(stderr, "ParseNumber gave %d at %d, the reference %d at %d\n", got.Value,
                 got.ErrorPosition, want.Value, want.ErrorPosition);
    std::abort();
  }
  if (got.ErrorPosition < 0 || got.ErrorPosition > static_cast<int>(size) + 1) std::abort();
  return 0;
}
