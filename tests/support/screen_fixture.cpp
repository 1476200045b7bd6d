/*
 * Turns the console's cells into strings that tests can compare with expected text. The row
 * functions read columns 1 to 80 through ScreenCellAt, and the whole-screen ones add rows 1 to 25
 * in order, ending each with a new line, the last included. Glyphs and colours are kept apart, so
 * a test can check either alone.
 */
#include "support/screen_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/text_console.h"

#ifndef STIKWELL_TEST_DATA
#define STIKWELL_TEST_DATA "tests/data"
#endif

namespace {

// The code page 437 characters the form uses beyond ASCII, with their Unicode spelling.
struct GlyphName {
  unsigned char Byte;
  const char* Utf8;
};

constexpr GlyphName FormGlyphs[] = {
    {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"}, {0xBC, "╝"}, {0xDA, "┌"},
    {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"}, {0xAE, "«"}, {0xAF, "»"},
};

std::string GlyphOf(unsigned char byte) {
  for (const GlyphName& glyph : FormGlyphs) {
    if (glyph.Byte == byte) return glyph.Utf8;
  }
  // Other bytes, 0x00 among them, come out as '?', just like a real question mark.
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  return "?";
}

}  // namespace

std::string ScreenRowGlyphs(int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += GlyphOf(ScreenCellAt(column, row).Char);
  return text;
}

std::string ScreenRowColours(int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    uint8_t attr = ScreenCellAt(column, row).Attr;
    // Attribute 0x07 gives '7'; 0x17 has background bits set and gives '?'.
    text += (attr & 0xF0) != 0 ? '?' : "0123456789ABCDEF"[attr & 0x0F];
  }
  return text;
}

std::string ScreenGlyphs() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += ScreenRowGlyphs(row) + "\n";
  return text;
}

std::string ScreenColours() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += ScreenRowColours(row) + "\n";
  return text;
}

std::string ReadTestData(const std::string& name) {
  std::ifstream file(std::string(STIKWELL_TEST_DATA) + "/" + name);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}
