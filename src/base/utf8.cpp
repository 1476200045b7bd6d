// The UTF-8 lead byte table and the masking of text that may reach a terminal.

#include "base/utf8.h"

namespace {

// One row of the lead byte table: the lead bytes it covers and what they say.
struct Utf8LeadRow {
  unsigned char First;
  unsigned char Last;
  Utf8Lead Lead;
};

// clang-format off
constexpr Utf8LeadRow Utf8Leads[] = {
  // first  last   following  bits  least
  { 0x00,   0x7F, { 0,        0x7F, 0x00000 } },
  { 0xC2,   0xDF, { 1,        0x1F, 0x00080 } },
  { 0xE0,   0xEF, { 2,        0x0F, 0x00800 } },
  { 0xF0,   0xF4, { 3,        0x07, 0x10000 } },
};
// clang-format on

// Largest Unicode character and the surrogates, which UTF-8 never encodes.
constexpr uint32_t LargestPoint = 0x10FFFF;
constexpr uint32_t FirstSurrogate = 0xD800;
constexpr uint32_t LastSurrogate = 0xDFFF;

// The length of the whole, valid character that starts at text, or 0 when none starts there.
int WholeCharacterLength(const unsigned char* text) {
  const Utf8Lead* lead = FindUtf8Lead(text[0]);
  if (lead == nullptr) return 0;
  uint32_t point = text[0] & lead->Bits;
  for (int i = 1; i <= lead->Following; ++i) {
    if (!IsUtf8Continuation(text[i])) return 0;
    point = point << 6 | (text[i] & 0x3F);
  }
  return IsUtf8Scalar(point, lead->Least) && !IsControlPoint(point) ? lead->Following + 1 : 0;
}

}  // namespace

const Utf8Lead* FindUtf8Lead(unsigned char lead) {
  for (const Utf8LeadRow& row : Utf8Leads) {
    if (lead >= row.First && lead <= row.Last) return &row.Lead;
  }
  return nullptr;
}

bool IsUtf8Scalar(uint32_t point, uint32_t least) {
  return point >= least && point <= LargestPoint &&
         (point < FirstSurrogate || point > LastSurrogate);
}

bool IsControlPoint(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

void MaskControls(char* text, bool keepUtf8) {
  auto* at = reinterpret_cast<unsigned char*>(text);
  while (*at != '\0') {
    int length = keepUtf8 ? WholeCharacterLength(at) : (*at >= 0x20 && *at < 0x7F ? 1 : 0);
    if (length == 0) {
      *at++ = '?';
    } else {
      at += length;
    }
  }
}
