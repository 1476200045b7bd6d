// Label lines as UTF-8: printer bytes through the code page 437 glyph table.

#include "labels/label_line_text.h"

#include "base/cp437.h"

static_assert(MaxLabelCharBytes == MaxCp437Utf8Bytes, "a label character is one glyph");

int LabelCharUtf8(unsigned char c, char* out) {
  if (c < 0x20 || c == 0x7F) {
    out[0] = ' ';
    return 1;
  }
  return EncodeCp437Utf8(c, out);
}

int PrintedLength(const LabelLine& line) {
  int length = line.Length;
  while (length > 0 && line.Chars[length - 1] == ' ') --length;
  return length;
}

std::string LabelLineUtf8(const LabelText& label, int n, int length) {
  const LabelLine& line = label.Line[n];
  if (label.Utf8) return {reinterpret_cast<const char*>(line.Chars), static_cast<size_t>(length)};
  std::string text;
  text.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    char glyph[MaxLabelCharBytes];
    text.append(glyph, static_cast<size_t>(LabelCharUtf8(line.Chars[i], glyph)));
  }
  return text;
}
