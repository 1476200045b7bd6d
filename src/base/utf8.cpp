// The UTF-8 lead byte table and the escaping of text that may reach a terminal.

#include "base/utf8.h"

#include <cstdio>
#include <cstring>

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

// A range of characters that a message shows as U+XXXX although they are valid UTF-8.
struct EscapedRange {
  uint32_t First;
  uint32_t Last;
};

// clang-format off
constexpr EscapedRange EscapedRanges[] = {
  // first    last       what (Unicode)
  { 0x0080,   0x009F },  // C1 controls (9Bh is CSI to many terminals)
  { 0x061C,   0x061C },  // Arabic letter mark
  { 0x200E,   0x200F },  // left-to-right and right-to-left marks
  { 0x2028,   0x2029 },  // line and paragraph separators
  { 0x202A,   0x202E },  // embeddings, overrides and their pop
  { 0x2066,   0x2069 },  // isolates and their pop
};
// clang-format on

// The valid character at text[0..size) into point; its length, or 0 when none starts there.
size_t DecodeWhole(const unsigned char* text, size_t size, uint32_t& point) {
  const Utf8Lead* lead = FindUtf8Lead(text[0]);
  if (lead == nullptr || static_cast<size_t>(lead->Following) >= size) return 0;
  point = text[0] & lead->Bits;
  for (int i = 1; i <= lead->Following; ++i) {
    if (!IsUtf8Continuation(text[i])) return 0;
    point = point << 6 | (text[i] & 0x3F);
  }
  return IsUtf8Scalar(point, lead->Least) ? static_cast<size_t>(lead->Following) + 1 : 0;
}

}  // namespace

bool IsEscapedPoint(uint32_t point) {
  for (const EscapedRange& range : EscapedRanges) {
    if (point >= range.First && point <= range.Last) return true;
  }
  return false;
}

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

size_t EscapeControls(std::string_view text, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t written = 0;
  for (size_t at = 0; at < text.size();) {
    uint32_t point = 0;
    size_t length = DecodeWhole(bytes + at, text.size() - at, point);
    char escape[8];
    const char* piece = escape;
    size_t pieceLength = 0;
    if (length == 0 || point < 0x20 || point == 0x7F) {
      pieceLength = static_cast<size_t>(std::snprintf(escape, sizeof escape, "\\x%02x", bytes[at]));
      length = 1;
    } else if (IsEscapedPoint(point)) {
      pieceLength = static_cast<size_t>(
          std::snprintf(escape, sizeof escape, "U+%04X", static_cast<unsigned>(point)));
    } else {
      piece = text.data() + at;
      pieceLength = length;
    }
    if (written + pieceLength >= capacity) break;
    std::memcpy(out + written, piece, pieceLength);
    written += pieceLength;
    at += length;
  }
  out[written] = '\0';
  return written;
}
