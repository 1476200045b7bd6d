// The printer port: the name typed is upper-cased and must be LPT1, LPT2 or LPT3; anything else
// is answered with a two-line message and read again.

#include "entry/printer_entry.h"

#include "form/label_form.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "transport/printer_device.h"

namespace {

// Form line of the printer name, and the column of its "]".
constexpr int PrinterRow = 9;
constexpr int PrinterBracketColumn = 25;

// Characters of a printer name that are kept from the typed line.
constexpr int PrinterNameLength = 4;

// Empties the name's line from its value on, redraws its "]" and shows the cursor at the value.
void PreparePrinterLine() {
  MoveCursor(FieldValueColumn, PrinterRow);
  ClearToLineEnd();
  MoveCursor(PrinterBracketColumn, PrinterRow);
  SetForeground(LightCyan);
  PutText("]");
  MoveCursor(FieldValueColumn, PrinterRow);
  SetForeground(LightGreen);
  SetCursorVisible(true);
}

// Reads a name into PrinterName, which keeps its first four characters, and upper-cases it.
void ReadPrinterName() {
  ScratchText typed = {};
  ReadFieldLine(typed, PrinterNameLength);
  AssignString(LabelForm.PrinterName, typed);
  SetCursorVisible(false);
  ScratchText upper = {};
  AssignString(upper, LabelForm.PrinterName);
  UpperCaseText(upper);
  AssignString(LabelForm.PrinterName, upper);
}

// Tells on both status lines which names are accepted.
void ShowPrinterChoices() {
  ShowStatus("Your input is out of RANGE.");
  MoveCursor(StatusColumn, SecondStatusRow);
  PutText("You must input either LPT1, LPT2, or LPT3.");
  NewLine();
}

// Empties both status lines.
void ClearPrinterChoices() {
  ClearStatus();
  MoveCursor(StatusColumn, SecondStatusRow);
  ClearToLineEnd();
}

}  // namespace

void UpperCaseText(ScratchText& text) {
  for (int i = 0; i < text.Length; ++i) {
    if (text.Chars[i] >= 'a' && text.Chars[i] <= 'z')
      text.Chars[i] = static_cast<unsigned char>(text.Chars[i] - 'a' + 'A');
  }
}

int16_t FindPrinterIndex(const PortText& name) {
  return static_cast<int16_t>(FindPrinterPort(name) - 1);
}

void EnterPrinterName() {
  for (;;) {
    PreparePrinterLine();
    ReadPrinterName();
    int16_t index = FindPrinterIndex(LabelForm.PrinterName);
    if (index >= 0) {
      LabelForm.PrinterIndex = index;
      ClearPrinterChoices();
      ShowForm();
      return;
    }
    ShowPrinterChoices();
  }
}
