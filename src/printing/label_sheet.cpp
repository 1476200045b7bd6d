// The test label and the label sheet: the text written to the printer, handed over one label
// row at a time so that the printer gets it while it is made.

#include <algorithm>
#include <cstring>

#include "app/label_form.h"
#include "platform/counted_string.h"
#include "platform/printer_device.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"

namespace {

// A label line is 34 characters; a label position adds two gap blanks.
constexpr int LabelWidth = 34;
constexpr int LabelGap = 2;
constexpr int PositionWidth = LabelWidth + LabelGap;

// Line ends: CR LF after lines 1 to 4 of a label row; LF CR LF after line 5, which adds the
// empty line between label rows.
constexpr unsigned char LineEnd[] = {'\r', '\n'};
constexpr unsigned char RowEnd[] = {'\n', '\r', '\n'};

// A text of count copies of character.
template <int N>
constexpr CountedString<N> RepeatedChar(unsigned char character, int count) {
  CountedString<N> text;
  for (int i = 0; i < count; ++i) text.Chars[i] = character;
  text.Length = static_cast<uint8_t>(count);
  return text;
}

// The line of the test label: 34 X characters.
constexpr MessageText TestLine = RepeatedChar<LabelWidth>('X', LabelWidth);

// Blank positions a print line may start with, and the bytes of the longest label row: five print
// lines of those and a label in each column, with their ends.
constexpr int MaxBlankPositions = MaxLabelColumns - 1;
constexpr int MaxRowBytes =
    MessageLineCount *
    ((MaxBlankPositions + MaxLabelColumns) * PositionWidth + static_cast<int>(sizeof RowEnd));

// Puts a label line at bytes, padded with blanks to the width of a position. All 34 characters
// are copied, a copy of fixed size, and the blanks then put over those not in use.
void PutLinePosition(const MessageText& line, unsigned char* bytes) {
  static_assert(sizeof line.Chars == LabelWidth);
  std::memcpy(bytes, line.Chars, LabelWidth);
  std::memset(bytes + line.Length, ' ', PositionWidth - line.Length);
}

// Hands one piece to the printer; a failure ends the program with its report.
void SendPiece(const unsigned char* bytes, int count, const char* place) {
  int error = WritePrinterDevice(bytes, count);
  if (error != 0) ReportRuntimeError(error, place);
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
  int error = OpenPrinterDevice(LabelForm.PrinterName);
  if (error != 0) ReportRuntimeError(error, place);
}

// Closes the printer; a failure ends the program with its report.
void ClosePrinter(const char* place) {
  int error = ClosePrinterDevice();
  if (error != 0) ReportRuntimeError(error, place);
}

// Prints one row of labels: five print lines, each shifted right by StartColumn - 1 blank
// positions and holding line n of the label of each of the ColumnCount positions. The row is made
// whole and handed to the printer in one piece.
void PrintLabelRow(const LabelText* const labels[]) {
  unsigned char row[MaxRowBytes];
  const int blanks = std::clamp(LabelForm.StartColumn - 1, 0, MaxBlankPositions) * PositionWidth;
  int length = 0;
  for (int n = 1; n <= MessageLineCount; ++n) {
    std::memset(row + length, ' ', static_cast<size_t>(blanks));
    length += blanks;
    for (int column = 0; column < LabelForm.ColumnCount; ++column) {
      if (column > 0 && labels[column] == labels[column - 1]) {
        std::memcpy(row + length, row + length - PositionWidth, PositionWidth);
      } else {
        PutLinePosition(labels[column]->Line[n - 1], row + length);
      }
      length += PositionWidth;
    }
    const bool last = n == MessageLineCount;
    const unsigned char* end = last ? RowEnd : LineEnd;
    const int endLength = last ? sizeof RowEnd : sizeof LineEnd;
    std::memcpy(row + length, end, static_cast<size_t>(endLength));
    length += endLength;
  }
  SendPiece(row, length, "PrintLabels");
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
  if (!CheckPrinter("Printer is out of labels.")) return;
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
  if (!CheckPrinter("Printer is out of labels or papers.")) return;
  OpenPrinter("PrintLabels");
  const LabelText* labels[MaxLabelColumns] = {};
  while (source(context, labels)) PrintLabelRow(labels);
  ClosePrinter("PrintLabels");
}
