#pragma once
// The form's state: everything the user can set, alive for the whole run, read and written
// directly by every action. Between two actions every field holds a valid value.

#include <cstdint>

#include "platform/counted_string.h"

inline constexpr int MessageLineCount = 5;  // text lines on every label

struct LabelFormRecord {
  MessageText MessageLine[MessageLineCount];  // the five lines of every label; [0] is line 1
  int16_t ColumnCount;                        // labels side by side on the stock, 1..9
  int16_t StartColumn;                        // label position at which each row starts, 1..9
  int32_t RowCount;                           // rows of labels a print run produces, 1..99999
  PortText PrinterName;                       // "LPT1", "LPT2" or "LPT3"
  int16_t PrinterIndex;                       // BIOS printer number of PrinterName, 0..2
  bool QuitRequested;                         // set by the farewell; ends the menu loop
};

// The one form of the program.
extern LabelFormRecord LabelForm;

// Size of the whole screen, measured at start.
extern int16_t ScreenColumns;
extern int16_t ScreenRows;

// Sets every field of LabelForm to its start-up default.
void SetFormDefaults();

// Whether two forms hold the same values in every field the user sets.
bool SameFormValues(const LabelFormRecord& a, const LabelFormRecord& b);
