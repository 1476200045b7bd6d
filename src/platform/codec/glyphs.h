#pragma once
// Code page 437 glyphs on a terminal: each byte's Unicode character, its UTF-8 or plain-ASCII form
// for output, and the way back from a typed Unicode character to a code page 437 byte.

#include <cstdint>

// Longest form EncodeGlyph writes: three bytes of UTF-8.
inline constexpr int MaxGlyphBytes = 3;

// The Unicode character that shows code page 437 byte code; 00h shows as a blank.
uint16_t GlyphCodePoint(unsigned char code);

// Writes the terminal form of code page 437 byte code into out and returns its length (1..3):
// UTF-8 in a UTF-8 locale, else ASCII with box pieces as + - | = and other glyphs as '?'.
// Never writes a control byte.
int EncodeGlyph(unsigned char code, bool utf8, char* out);

// The code page 437 byte a typed Unicode character stands for, or -1 when code page 437 has no
// such character or only as the glyph of a control code (00h-1Fh, 7Fh), which would act as a key.
int Cp437FromCodePoint(uint32_t codePoint);
