// The one layout the program writes form files in.

#include "support/form_text.h"

std::string FormText(const std::string& lines, int columns, int start, int amount,
                     const char* port) {
  return "# Stikwell label form\nlines = [" + lines + "]\ncolumns = " + std::to_string(columns) +
         "\nstart = " + std::to_string(start) + "\namount = " + std::to_string(amount) +
         "\nport = \"" + port + "\"\n";
}
