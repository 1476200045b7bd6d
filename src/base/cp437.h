#pragma once
// Code page 437, the PC's character set: each byte's Unicode character, its UTF-8 form, and the
// way back from a Unicode character to a byte. Shared by the terminal's glyphs, the label lines
// and the lists.

#include <cstdint>

// Longest UTF-8 form of a code page 437 character: three bytes.
inline constexpr int MaxCp437Utf8Bytes = 3;

// The Unicode character that shows code page 437 byte code; 00h shows as a blank.
uint16_t Cp437CodePoint(unsigned char code);

// Writes the UTF-8 form of code page 437 byte code into out and returns its length (1..3).
int EncodeCp437Utf8(unsigned char code, char* out);

// The code page 437 byte a Unicode character stands for, or -1 when code page 437 has no such
// character or only as the glyph of a control code (00h-1Fh, 7Fh), which would act as a key.
int Cp437FromCodePoint(uint32_t codePoint);
