// The code page 437 glyph table: the characters the screen relies on, a way back for every
// character typed, and plain ASCII that keeps the frames' shape.

#include "platform/codec/glyphs.h"

#include <gtest/gtest.h>

namespace {

// Glyphs of the IBM PC character set that the form and the key decoder rely on.
TEST(Glyphs, ShowsTheCharacterSetOfThePc) {
  // clang-format off
  const struct {
    unsigned char Code;
    uint16_t Shown;
  } cases[] = {
    { 0x00, 0x0020 }, { 0x01, 0x263A }, { 0x1B, 0x2190 }, { 0x41, 0x0041 }, { 0x7F, 0x2302 },
    { 0x80, 0x00C7 }, { 0x9B, 0x00A2 }, { 0xAE, 0x00AB }, { 0xAF, 0x00BB }, { 0xB3, 0x2502 },
    { 0xC4, 0x2500 }, { 0xC9, 0x2554 }, { 0xCD, 0x2550 }, { 0xE1, 0x00DF }, { 0xFF, 0x00A0 },
  };
  // clang-format on
  for (const auto& row : cases) EXPECT_EQ(Cp437CodePoint(row.Code), row.Shown) << int{row.Code};
}

// Every character from 80h up comes back as its own byte when typed, so no two bytes share a
// character; the glyphs of control codes and characters outside the set do not come back.
TEST(Glyphs, TypedCharactersComeBackAsTheirByte) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(static_cast<unsigned char>(code))), code) << code;
  }
  const uint32_t notTyped[] = {0x263A, 0x2302, 0x20AC, 0x1F600, 0x0000, 0x001B, 0x0085, 0xFFFD};
  for (uint32_t point : notTyped) EXPECT_EQ(Cp437FromCodePoint(point), -1) << std::hex << point;
}

// Outside UTF-8: one printable ASCII byte per glyph; frames keep their lines, guillemets become
// < and >, the rest is '?'.
TEST(Glyphs, PlainAsciiKeepsTheFramesShape) {
  // clang-format off
  const struct {
    unsigned char Code;
    char Plain;
  } cases[] = {
    { 0x00, ' ' }, { 0x41, 'A' }, { 0xB3, '|' }, { 0xBA, '|' }, { 0xC4, '-' }, { 0xCD, '=' },
    { 0xC9, '+' }, { 0xDA, '+' }, { 0xBC, '+' }, { 0xC5, '+' }, { 0xAE, '<' }, { 0xAF, '>' },
    { 0xDB, '?' }, { 0xE1, '?' },
    { 0x01, '?' }, { 0x1B, '?' }, { 0x7F, '?' }, { 0x9B, '?' },
  };
  // clang-format on
  for (const auto& row : cases) {
    char out[MaxGlyphBytes] = {};
    ASSERT_EQ(EncodeGlyph(row.Code, false, out), 1);
    EXPECT_EQ(out[0], row.Plain) << int{row.Code};
  }
}

}  // namespace
