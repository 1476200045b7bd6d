#pragma once
// The text of a form file as the program writes it, for tests that read back a save.

#include <string>

// The form file for these values; lines is the inside of the TOML array, quoted as written
// ("\"a\", \"\", \"\", \"\", \"\"").
std::string FormText(const std::string& lines, int columns, int start, int amount,
                     const char* port);
