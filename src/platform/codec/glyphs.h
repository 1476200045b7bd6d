#pragma once
// Code page 437 glyphs on a terminal: each byte's UTF-8 or plain-ASCII form for output (the
// table itself is base/cp437.h).

#include <cstdint>

#include "base/cp437.h"

// Longest form EncodeGlyph writes: three bytes of UTF-8.
inline constexpr int MaxGlyphBytes = MaxCp437Utf8Bytes;

// Writes the terminal form of code page 437 byte code into out and returns its length (1..3):
// UTF-8 in a UTF-8 locale, else ASCII with box pieces as + - | = and other glyphs as '?'.
// Never writes a control byte.
int EncodeGlyph(unsigned char code, bool utf8, char* out);
