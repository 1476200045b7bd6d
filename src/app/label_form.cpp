// The form's state and the screen size, shared by every action.

#include "app/label_form.h"

LabelFormRecord LabelForm = {};
int16_t ScreenColumns = 0;
int16_t ScreenRows = 0;

void SetFormDefaults() {
  LabelForm.QuitRequested = false;
  for (MessageText& line : LabelForm.MessageLine) ClearString(line);
  LabelForm.ColumnCount = 1;
  LabelForm.StartColumn = 1;
  LabelForm.RowCount = 1;
  AssignText(LabelForm.PrinterName, "LPT1");
  LabelForm.PrinterIndex = 0;
}
