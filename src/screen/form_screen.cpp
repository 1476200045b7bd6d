// The fixed drawing of the screen and the redisplay of every field value.

#include "screen/form_screen.h"

#include "form/label_form.h"
#include "platform/text_console.h"
#include "version.h"

namespace {

// Labels of the form lines, each ending with the "[" before its value.
constexpr const char* MessageLabels[MessageLineCount] = {
    "Message line 1:    [", "Message line 2:    [", "Message line 3:    [",
    "Message line 4:    [", "Message line 5:    [",
};
constexpr const char* ColumnCountLabel = "Number of columns: [";
constexpr const char* StartColumnLabel = "Starting column:   [";
constexpr const char* RowCountLabel = "Amount to print:   [";
constexpr const char* PrinterLabel = "Assign printer to: [";

// The command lines below the fields.
constexpr const char* CommandLines[] = {
    "Test printer and align labels.",
    "Print labels",
    "Quit and exit to DOS",
};

// The menu keys down the left of the form, with an empty row between fields and commands.
constexpr const char* MenuKeyLabels[] = {
    "1. ", "2. ", "3. ", "4. ", "5. ", "6. ", "7. ", "8. ", "9. ", "", "T. ", "P. ", "Q. ",
};

// Window columns of the fixed closing brackets.
constexpr int MessageBracketColumn = 55;
constexpr int RowCountBracketColumn = 26;
constexpr int RowCountRow = 8;

// Window that holds the menu keys, in screen coordinates.
constexpr int MenuKeysLeft = 3;

// The guillemets around the title, in code page 437.
constexpr unsigned char OpenGuillemet = 0xAE;
constexpr unsigned char CloseGuillemet = 0xAF;

// Writes the title line: the product name and version between guillemets.
void DrawTitle() {
  MoveCursor(2, 2);
  PutText("           ");
  PutChar(OpenGuillemet);
  PutChar(OpenGuillemet);
  PutText("  " STIKWELL_PRODUCT " " STIKWELL_VERSION "  ");
  PutChar(CloseGuillemet);
  PutChar(CloseGuillemet);
}

// Writes the menu keys down the left edge of the form.
void DrawMenuKeys() {
  SetWindow(MenuKeysLeft, FormWindowTop, FormWindowRight, FormWindowBottom);
  for (const char* label : MenuKeyLabels) {
    PutText(label);
    NewLine();
  }
}

// Writes the empty line and the three command lines.
void ShowCommandLines() {
  NewLine();
  for (const char* line : CommandLines) {
    PutText(line);
    NewLine();
  }
}

// Writes a value in light green and goes back to light cyan.
void PutValueNumber(int32_t value) {
  SetForeground(LightGreen);
  PutNumber(value);
  SetForeground(LightCyan);
}

// Writes the first drawing of the form lines with the default values.
void DrawFormLines() {
  for (const char* label : MessageLabels) {
    PutText(label);
    for (int i = 0; i < LabelLineWidth; ++i) PutChar(' ');
    PutText("]");
    NewLine();
  }
  PutText(ColumnCountLabel);
  PutValueNumber(1);
  PutText("]");
  NewLine();
  PutText(StartColumnLabel);
  PutValueNumber(1);
  PutText("]");
  NewLine();
  PutText(RowCountLabel);
  PutValueNumber(1);
  MoveCursor(RowCountBracketColumn, RowCountRow);
  PutText("]");
  NewLine();
  PutText(PrinterLabel);
  SetForeground(LightGreen);
  PutText("LPT1");
  SetForeground(LightCyan);
  PutText("]");
  NewLine();
  ShowCommandLines();
}

// Rewrites one small number field: label, value, cleared rest of line, bracket.
void ShowSmallNumber(const char* label, int16_t value) {
  PutText(label);
  PutValueNumber(value);
  ClearToLineEnd();
  PutText("]");
  NewLine();
}

}  // namespace

void DrawScreen() {
  SetCursorVisible(false);
  SetBackground(Black);
  SetForeground(LightGrey);
  ClearWindow();
  DrawDoubleBox(1, 1, ScreenColumns, 3);
  DrawSingleBox(1, 4, ScreenColumns, 20);
  DrawDoubleBox(1, 21, ScreenColumns, 24);
  SetForeground(Yellow);
  DrawTitle();
  MoveCursor(2, 22);
  PutText("Status: ");
  DrawMenuKeys();
  SetWindow(FormWindowLeft, FormWindowTop, FormWindowRight, FormWindowBottom);
  SetForeground(LightCyan);
  MoveCursor(1, 1);
  DrawFormLines();
}

void ShowForm() {
  MoveCursor(1, 1);
  SetForeground(LightCyan);
  for (int n = 1; n <= MessageLineCount; ++n) {
    PutText(MessageLabels[n - 1]);
    ClearToLineEnd();
    SetForeground(LightGreen);
    PutText(LabelForm.MessageLine[n - 1]);
    SetForeground(LightCyan);
    MoveCursor(MessageBracketColumn, n);
    PutText("]");
    NewLine();
  }
  ShowSmallNumber(ColumnCountLabel, LabelForm.ColumnCount);
  ShowSmallNumber(StartColumnLabel, LabelForm.StartColumn);
  PutText(RowCountLabel);
  SetForeground(LightGreen);
  PutNumber(LabelForm.RowCount);
  ClearToLineEnd();
  SetForeground(LightCyan);
  MoveCursor(RowCountBracketColumn, RowCountRow);
  PutText("]");
  NewLine();
  PutText(PrinterLabel);
  SetForeground(LightGreen);
  PutText(LabelForm.PrinterName);
  ClearToLineEnd();
  SetForeground(LightCyan);
  PutText("]");
  NewLine();
  // A long printer name typed at key 9 runs on over the empty row below its field; blank it as
  // the first drawing left it.
  SetForeground(LightGrey);
  ClearToLineEnd();
  SetForeground(LightCyan);
  ShowCommandLines();
}
