// Label lines from printer bytes to UTF-8 through the code page 437 glyph table.

#include "labels/label_line_text.h"

#include "platform/codec/glyphs.h"

std::string LabelLineUtf8(const MessageText& line) {
  std::string text;
  text.reserve(line.Length);
  for (int i = 0; i < line.Length; ++i) {
    const unsigned char c = line.Chars[i];
    if (c < 0x20 || c == 0x7F) {
      text += ' ';
    } else if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      char glyph[MaxGlyphBytes];
      text.append(glyph, static_cast<size_t>(EncodeGlyph(c, true, glyph)));
    }
  }
  return text;
}
