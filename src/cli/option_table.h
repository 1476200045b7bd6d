#pragma once
// The option table of the command line: one row per option, read by the parser and by the usage
// text. Adding an option is adding a row and the procedure that stores its value.

#include "cli/command_line.h"
#include "outcome/outcome.h"

// Stores an option's value in the command line; a usage failure says why the value is wrong.
using OptionStore = Outcome (*)(CommandLine& line, const char* value);

// One option: its names, its value's name in the usage (null when it takes none), its help line
// and what it stores.
struct OptionRow {
  const char* Long;
  char Short;  // 0: no short form
  const char* ValueName;
  const char* Help;
  OptionStore Store;
};

// The rows, in the order of the usage text, and their number.
extern const OptionRow OptionRows[];
extern const int OptionRowCount;
