#pragma once
// What the label sheet hands a printer language: the five lines of a label, and one row of label
// positions from the left edge of the stock.

#include "form/label_form.h"

// The five lines of one label, line 1 first; a short line is printed padded with blanks.
struct LabelText {
  MessageText Line[MessageLineCount];
};

// One row of label positions from the left edge: Labels[0] to Labels[Positions - 1], a null
// label standing for a blank position (left of the starting column). Labels equal as pointers
// are the same label.
struct LabelRow {
  int Positions = 0;
  const LabelText* Labels[MaxLabelColumns] = {};
  bool Test = false;  // the test label: one label at the left edge, nothing after it
};
