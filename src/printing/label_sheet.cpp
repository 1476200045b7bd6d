// The test label and the label sheet: the text written to the printer, handed over one label
// position or line end at a time so that the printer gets it while it is made.

#include <cstring>

#include "form/label_form.h"
#include "platform/counted_string.h"
#include "platform/printer_device.h"
#include "platform/program_exit.h"
#include "printing/label_printing.h"

namespace {

// One label position of a print line: the label's characters and the gap blanks after them.
using PositionText = CountedString<PositionPitch>;

// A text of count copies of character.
template <int N>
constexpr CountedString<N> RepeatedChar(unsigned char character, int count) {
  CountedString<N> text;
  for (int i = 0; i < count; ++i) text.Chars[i] = character;
  text.Length = static_cast<uint8_t>(count);
  return text;
}

// What is printed in each position left of StartColumn, gap included: a whole pitch of blanks.
constexpr PositionText BlankPosition = RepeatedChar<PositionPitch>(' ', PositionPitch);

// The line of the test label: a whole line of X characters.
constexpr MessageText TestLine = RepeatedChar<LabelLineWidth>('X', LabelLineWidth);

// The positions of the print line being made; kept here rather than on the stack, where they
// would be cleared again for every row.
PositionText LinePositions[MaxLabelColumns];

// Puts line n (1..5) of label into position, then blanks up to the position's width. The whole
// line is copied, a copy of fixed size, and blanks then put over the characters not in use.
void MakeLinePosition(const LabelText& label, int n, PositionText& position) {
  const MessageText& line = label.Line[n - 1];
  static_assert(sizeof line.Chars == LabelLineWidth);
  std::memcpy(position.Chars, line.Chars, LabelLineWidth);
  std::memset(position.Chars + line.Length, ' ', PositionPitch - line.Length);
  position.Length = PositionPitch;
}

// Ends the program with the report of a failed printer operation at place, if it failed.
void CheckPrinterResult(const PrinterResult& result, const char* place) {
  if (result.Number != 0) ReportRuntimeError(result.Number, place, result.Reason);
}

// Hands one piece to the printer; a failure ends the program with its report.
void SendPiece(const unsigned char* bytes, int count, const char* place) {
  CheckPrinterResult(WritePrinterDevice(bytes, count), place);
}

template <int N>
void SendText(const CountedString<N>& text, const char* place) {
  SendPiece(text.Chars, text.Length, place);
}

// Ends print line n (1..5) of a label row.
void SendLineEnd(int n, const char* place) {
  if (n < MessageLineCount) {
    SendPiece(LineEnd, sizeof LineEnd, place);
  } else {
    SendPiece(RowEnd, sizeof RowEnd, place);
  }
}

// Opens the selected printer; a failure ends the program with its report.
void OpenPrinter(const char* place) {
  CheckPrinterResult(OpenPrinterDevice(LabelForm.PrinterName), place);
}

// Closes the printer; a failure ends the program with its report.
void ClosePrinter(const char* place) { CheckPrinterResult(ClosePrinterDevice(), place); }

// Prints one row of labels: five print lines, each shifted right by StartColumn - 1 blank
// positions and holding line n of the label of each of the ColumnCount positions. The line's
// positions are all made before the first is handed over, so that a position is no longer being
// written when the printer's buffer copies it.
void PrintLabelRow(const LabelText* const labels[]) {
  PositionText* const positions = LinePositions;
  for (int n = 1; n <= MessageLineCount; ++n) {
    for (int column = 0; column < LabelForm.ColumnCount; ++column) {
      if (column == 0 || labels[column] != labels[column - 1])
        MakeLinePosition(*labels[column], n, positions[column]);
      else
        positions[column] = positions[column - 1];
    }
    for (int column = 1; column < LabelForm.StartColumn; ++column)
      SendText(BlankPosition, "PrintLabels");
    for (int column = 0; column < LabelForm.ColumnCount; ++column)
      SendText(positions[column], "PrintLabels");
    SendLineEnd(n, "PrintLabels");
  }
}

// The form's sheet as a row source: RowCount rows of the form's label in every position.
struct FormRows {
  LabelText Label;
  int32_t RowsLeft;
};

// Hands out the form's next row, the same label in every position.
bool NextFormRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<FormRows*>(context);
  if (rows->RowsLeft <= 0) return false;
  --rows->RowsLeft;
  for (int column = 0; column < LabelForm.ColumnCount; ++column) labels[column] = &rows->Label;
  return true;
}

}  // namespace

void PrintTestLabel() {
  NamePrinterJob("Stikwell test label");
  OpenPrinter("PrintTestLabel");
  for (int n = 1; n <= MessageLineCount; ++n) {
    SendText(TestLine, "PrintTestLabel");
    SendLineEnd(n, "PrintTestLabel");
  }
  ClosePrinter("PrintTestLabel");
}

void PrintLabels() {
  FormRows rows = {{}, LabelForm.RowCount};
  for (int n = 0; n < MessageLineCount; ++n) rows.Label.Line[n] = LabelForm.MessageLine[n];
  PrintLabelSheet(NextFormRow, &rows);
}

void PrintLabelSheet(LabelRowSource source, void* context) {
  OpenPrinter("PrintLabels");
  const LabelText* labels[MaxLabelColumns] = {};
  while (source(context, labels)) PrintLabelRow(labels);
  ClosePrinter("PrintLabels");
}
