#pragma once
// A label line as the characters it prints: its printer bytes (ASCII, or code page 437 above
// 7Fh) turned into UTF-8, for languages and drawings that take Unicode text.

#include <string>

#include "form/label_form.h"

// The characters of line as UTF-8: ASCII as it is, each byte above 7Fh as its code page 437
// glyph, and each control byte as a blank.
std::string LabelLineUtf8(const MessageText& line);
