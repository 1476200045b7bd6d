#pragma once
// The form's record: everything the user can set, alive for the whole run, read and written
// directly by every action. Between two actions every field holds a valid value. The lowest room
// of the program: screen, entry, printing, lists and the command line all build on it.

#include <cstdint>

#include "form/label_geometry.h"
#include "platform/counted_string.h"

// One message line of a label.
using MessageText = CountedString<LabelLineWidth>;

struct LabelFormRecord {
  MessageText MessageLine[MessageLineCount];  // the five lines of every label; [0] is line 1
  int16_t ColumnCount;                        // labels side by side on the stock, 1..9
  int16_t StartColumn;                        // label position at which each row starts, 1..9
  int32_t RowCount;                           // rows of labels a print run produces, 1..99999
  PortText PrinterName;                       // "LPT1", "LPT2" or "LPT3"
  int16_t PrinterIndex;                       // BIOS printer number of PrinterName, 0..2
};

// The one form of the program.
extern LabelFormRecord LabelForm;

// Size of the whole screen, measured at start.
extern int16_t ScreenColumns;
extern int16_t ScreenRows;

// Sets every field of LabelForm to its start-up default.
void SetFormDefaults();

// Whether two forms hold the same values in every field.
bool SameFormValues(const LabelFormRecord& a, const LabelFormRecord& b);
