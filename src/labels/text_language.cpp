// The text language: the label rows as plain text for continuous stock, positions a pitch apart,
// each line padded to the label's width and ended by the geometry's line end, the fifth by its row
// end, which adds the empty line between label rows. Nothing else is sent.
//
// A row is made whole, its five print lines one after the other, and handed over in one piece.
// The bytes of the last row are kept with the text of its labels: a row whose labels read the
// same again (every row of the form's sheet) is handed over from those bytes without being made.

#include <cstring>

#include "labels/label_language.h"
#include "labels/stock_geometry.h"

namespace {

// Most bytes of one row: five print lines of every position, with their line ends.
constexpr int MaxRowBytes = MessageLineCount * MaxLabelColumns * PositionPitch +
                            (MessageLineCount - 1) * static_cast<int>(sizeof LineEnd) +
                            static_cast<int>(sizeof RowEnd);

// What a position of a row holds: a blank, the label of the position to its left again, or a
// label of its own.
enum class PositionKind : uint8_t { Blank, SameAsLeft, Own };

// The text of one label line as the text language prints it: at most a label line's width.
using PrintedLine = CountedString<LabelLineWidth>;

// The last row made: its bytes, and what they were made from, to tell a row that reads the same.
struct MadeRow {
  unsigned char Bytes[MaxRowBytes] = {};
  int Length = 0;  // bytes in use; 0 before the first row
  int Positions = 0;
  bool Test = false;
  PositionKind Kinds[MaxLabelColumns] = {};
  PrintedLine Lines[MaxLabelColumns][MessageLineCount];  // the lines of each position's own label
};

// Kept here rather than on the stack: a row's bytes are handed over from it, and the next row
// compares itself with it.
MadeRow LastRow;

// What position column of row holds.
PositionKind KindOf(const LabelRow& row, int column) {
  const LabelText* label = row.Labels[column];
  if (label == nullptr) return PositionKind::Blank;
  if (column > 0 && label == row.Labels[column - 1]) return PositionKind::SameAsLeft;
  return PositionKind::Own;
}

// How many bytes of a label line are printed: its characters, at most a label line's width.
int PrintedLength(const LabelLine& line) {
  return line.Length < LabelLineWidth ? line.Length : LabelLineWidth;
}

// Whether line reads as kept, the kept text of a label line.
bool ReadsAsKept(const LabelLine& line, const PrintedLine& kept) {
  const int length = PrintedLength(line);
  return length == kept.Length && std::memcmp(line.Chars, kept.Chars, kept.Length) == 0;
}

// Whether row would print as the last row made: the same positions holding labels that read the
// same.
bool RepeatsLastRow(const LabelRow& row) {
  if (LastRow.Length == 0 || row.Positions != LastRow.Positions || row.Test != LastRow.Test)
    return false;
  for (int column = 0; column < row.Positions; ++column) {
    const PositionKind kind = KindOf(row, column);
    if (kind != LastRow.Kinds[column]) return false;
    if (kind != PositionKind::Own) continue;
    for (int n = 0; n < MessageLineCount; ++n) {
      if (!ReadsAsKept(row.Labels[column]->Line[n], LastRow.Lines[column][n])) return false;
    }
  }
  return true;
}

// Keeps what row's bytes are made from, for the next row to compare itself with.
void KeepRowLabels(const LabelRow& row) {
  LastRow.Positions = row.Positions;
  LastRow.Test = row.Test;
  for (int column = 0; column < row.Positions; ++column) {
    LastRow.Kinds[column] = KindOf(row, column);
    if (LastRow.Kinds[column] != PositionKind::Own) continue;
    for (int n = 0; n < MessageLineCount; ++n) {
      const LabelLine& line = row.Labels[column]->Line[n];
      PrintedLine& kept = LastRow.Lines[column][n];
      kept.Length = static_cast<uint8_t>(PrintedLength(line));
      std::memcpy(kept.Chars, line.Chars, kept.Length);
    }
  }
}

// Puts line of a label at out, then blanks up to the position's pitch; returns the end of the
// position's width (the test label's position stops at the label's width, and what follows is
// written over). A label line's first LabelLineWidth bytes are copied, a copy of fixed size, and
// blanks then put over the characters not in use.
unsigned char* PutPosition(unsigned char* out, const LabelLine& line, int width) {
  static_assert(sizeof line.Chars >= LabelLineWidth);
  const int length = PrintedLength(line);
  std::memcpy(out, line.Chars, LabelLineWidth);
  std::memset(out + length, ' ', static_cast<size_t>(PositionPitch - length));
  return out + width;
}

// Makes print line n (1..5) of row at out, line end included; returns the end of the line.
unsigned char* PutPrintLine(unsigned char* out, const LabelRow& row, int n, int width) {
  for (int column = 0; column < row.Positions; ++column) {
    switch (KindOf(row, column)) {
      case PositionKind::Blank:
        std::memset(out, ' ', PositionPitch);
        out += PositionPitch;
        break;
      case PositionKind::SameAsLeft:
        std::memcpy(out, out - width, static_cast<size_t>(width));
        out += width;
        break;
      case PositionKind::Own:
        out = PutPosition(out, row.Labels[column]->Line[n - 1], width);
        break;
    }
  }
  if (n < MessageLineCount) {
    std::memcpy(out, LineEnd, sizeof LineEnd);
    return out + sizeof LineEnd;
  }
  std::memcpy(out, RowEnd, sizeof RowEnd);
  return out + sizeof RowEnd;
}

// Makes the five print lines of row into the last row's bytes.
void MakeRow(const LabelRow& row) {
  const int width = row.Test ? LabelLineWidth : PositionPitch;
  unsigned char* out = LastRow.Bytes;
  for (int n = 1; n <= MessageLineCount; ++n) out = PutPrintLine(out, row, n, width);
  LastRow.Length = static_cast<int>(out - LastRow.Bytes);
  KeepRowLabels(row);
}

void BeginTextJob(const LabelJob&) {}

// Five print lines, each holding line n of the label of every position, handed over as one piece
// once the row is made.
void PutTextRow(const LabelJob& job, const LabelRow& row) {
  if (!RepeatsLastRow(row)) MakeRow(row);
  job.Sink.Send(job.Sink.Context, LastRow.Bytes, LastRow.Length);
}

void EndTextJob(const LabelJob&) {}

bool TextTakesStock(StockKind kind) { return kind == StockKind::Continuous; }

// ASCII, or with charset = "cp437" the code page's bytes.
LabelCharacters TextCharacters(const PortLanguageSettings& settings) {
  return settings.Cp437 ? LabelCharacters::Cp437 : LabelCharacters::Ascii;
}

// The continuous stock at the printer's 10 cpi and 6 lpi.
void DescribeTextPreview(const PortLanguageSettings& /*settings*/, LabelPreviewLook& look) {
  look.Stock = ContinuousStock();
}

}  // namespace

extern const LabelLanguage TextLanguageRow = {
    .Name = "text",
    .BeginJob = BeginTextJob,
    .PutLabelRow = PutTextRow,
    .EndJob = EndTextJob,
    .CancelText = nullptr,
    .TakesStock = TextTakesStock,
    .DocumentFormat = nullptr,
    .StatusQuery = nullptr,
    .Keys = {.Charset = true, .DefaultStock = "continuous"},
    .Characters = TextCharacters,
    .DescribePreview = DescribeTextPreview,
};
