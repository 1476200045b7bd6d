// The form's record and the screen size, shared by every action.

#include "form/label_form.h"

// Holds the program's single form and the screen size as globals, gives the form valid starting
// values and compares two forms field by field.
LabelFormRecord LabelForm = {};
int16_t ScreenColumns = 0;
int16_t ScreenRows = 0;

void SetFormDefaults() {
  for (MessageText& line : LabelForm.MessageLine) ClearString(line);
  LabelForm.ColumnCount = 1;
  LabelForm.StartColumn = 1;
  LabelForm.RowCount = 1;
  AssignText(LabelForm.PrinterName, "LPT1");
  // Must match the name set above: LPT1 is printer number 0, and no lookup runs here.
  LabelForm.PrinterIndex = 0;
}

namespace {

// Whether two counted strings hold the same characters.
template <int N>
bool SameText(const CountedString<N>& a, const CountedString<N>& b) {
  // With equal lengths, one loop bound serves both strings; characters beyond Length are never
  // compared.
  if (a.Length != b.Length) return false;
  for (int i = 0; i < a.Length; ++i) {
    if (a.Chars[i] != b.Chars[i]) return false;
  }
  return true;
}

}  // namespace

// A field added to LabelFormRecord needs its own comparison here, or forms differing only there
// count as the same.
bool SameFormValues(const LabelFormRecord& a, const LabelFormRecord& b) {
  for (int n = 0; n < MessageLineCount; ++n) {
    if (!SameText(a.MessageLine[n], b.MessageLine[n])) return false;
  }
  return a.ColumnCount == b.ColumnCount && a.StartColumn == b.StartColumn &&
         a.RowCount == b.RowCount && SameText(a.PrinterName, b.PrinterName) &&
         a.PrinterIndex == b.PrinterIndex;
}
