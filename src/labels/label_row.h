#pragma once
// What the label sheet hands a printer language: the five lines of a label, and one row of label
// positions from the left edge of the stock.

#include "form/label_form.h"

// Most bytes of one label line: LabelLineWidth characters of up to four UTF-8 bytes each.
inline constexpr int LabelLineBytes = LabelLineWidth * 4;

// One label line: printer bytes (ASCII, code page 437 above 7Fh), one a character, or for a label
// whose lines are UTF-8 up to LabelLineWidth characters of it.
using LabelLine = CountedString<LabelLineBytes>;

// The five lines of one label, line 1 first; a short line is printed padded with blanks.
struct LabelText {
  LabelLine Line[MessageLineCount];
  bool Utf8 = false;  // the lines are UTF-8 (a list's, for a zpl or pdf port), not printer bytes
};

// One row of label positions from the left edge: Labels[0] to Labels[Positions - 1], a null
// label standing for a blank position (left of the starting column). Labels equal as pointers
// are the same label.
struct LabelRow {
  int Positions = 0;
  const LabelText* Labels[MaxLabelColumns] = {};
  bool Test = false;  // the test label: one label at the left edge, nothing after it
};

// Whether the part of row from position first, on a roll of across labels side by side, is one
// blank position of a one-across roll: nothing there to print, and a format or page for it would
// only feed a blank label. Sheets and wider rolls keep their blanks: they are places on the stock.
inline bool IsBlankRollLabel(const LabelRow& row, int first, int across) {
  return across == 1 && row.Labels[first] == nullptr;
}
