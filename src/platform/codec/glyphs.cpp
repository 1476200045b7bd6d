// The terminal encodings of code page 437 glyphs: UTF-8, or plain ASCII stand-ins.

#include "platform/codec/glyphs.h"

namespace {

// The box-drawing block B3h..DAh; its pieces without a stand-in below are corners or junctions
// and become '+'.
constexpr unsigned char FirstBoxPiece = 0xB3;
constexpr unsigned char LastBoxPiece = 0xDA;

// Plain-ASCII stand-ins of the box lines and the guillemets.
// clang-format off
constexpr struct {
  unsigned char Code;
  char Plain;
} PlainStandIns[] = {
  // code   plain
  { 0xB3, '|' },  // single vertical
  { 0xBA, '|' },  // double vertical
  { 0xC4, '-' },  // single horizontal
  { 0xCD, '=' },  // double horizontal
  { 0xAE, '<' },  // left guillemet
  { 0xAF, '>' },  // right guillemet
};
// clang-format on

// The ASCII form of a glyph for a terminal without UTF-8.
char PlainGlyph(unsigned char code) {
  if (code == 0x00) return ' ';
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  for (const auto& standIn : PlainStandIns) {
    if (standIn.Code == code) return standIn.Plain;
  }
  if (code < FirstBoxPiece || code > LastBoxPiece) return '?';
  return '+';
}

}  // namespace

int EncodeGlyph(unsigned char code, bool utf8, char* out) {
  if (utf8) return EncodeCp437Utf8(code, out);
  out[0] = PlainGlyph(code);
  return 1;
}
