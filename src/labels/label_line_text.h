#pragma once
// A label line as the characters it prints, in UTF-8 for languages and drawings that take Unicode
// text: a UTF-8 line as it is, printer bytes (ASCII, or code page 437 above 7Fh) turned into it.

#include <string>

#include "labels/label_row.h"

// Longest UTF-8 form of one printer byte.
inline constexpr int MaxLabelCharBytes = 3;

// Writes printer byte c as UTF-8 into out (MaxLabelCharBytes long) and returns its length (1..3):
// ASCII as it is, a byte above 7Fh as its code page 437 glyph, a control byte as a blank.
int LabelCharUtf8(unsigned char c, char* out);

// The length of line without the blanks at its end: the bytes a writer prints.
int PrintedLength(const LabelLine& line);

// The first length bytes of line n (0-based) of label as UTF-8: the bytes themselves for a UTF-8
// label, else each printer byte as LabelCharUtf8 writes it.
std::string LabelLineUtf8(const LabelText& label, int n, int length);
