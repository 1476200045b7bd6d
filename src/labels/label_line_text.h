#pragma once
// A label line as the characters it prints: its printer bytes (ASCII, or code page 437 above
// 7Fh) turned into UTF-8, for languages and drawings that take Unicode text.

#include <string>

#include "form/label_form.h"

// Longest UTF-8 form of one printer byte.
inline constexpr int MaxLabelCharBytes = 3;

// Writes printer byte c as UTF-8 into out (MaxLabelCharBytes long) and returns its length (1..3):
// ASCII as it is, a byte above 7Fh as its code page 437 glyph, a control byte as a blank.
int LabelCharUtf8(unsigned char c, char* out);

// The length of line without the blanks at its end: the characters a writer prints.
int PrintedLength(const MessageText& line);

// The first length characters of line as UTF-8, each as LabelCharUtf8 writes it.
std::string LabelLineUtf8(const MessageText& line, int length);
