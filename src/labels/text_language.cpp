// The text language: the label rows as plain text for continuous stock, positions a pitch apart,
// each line padded to the label's width and ended by the geometry's line end, the fifth by its row
// end, which adds the empty line between label rows. Nothing else is sent.
//
// A row is made whole, its five print lines one after the other. The bytes of the last row are
// kept with the text of its labels: a row whose labels read the same again (every row of the
// form's sheet) is not made again. Rows are held back as a run of the last row's bytes, copies
// one after the other, and handed over in one piece when the run holds as many as fit in the
// printer device's 64 KiB chunk, when a row that reads otherwise comes, and at the job's end; so
// a long sheet goes to the device in pieces it can write as they are.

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

// Most bytes of a run: the printer device's chunk, which it writes out as one piece.
constexpr int RunBytes = 65536;
static_assert(MaxRowBytes <= RunBytes);

// The start of a label line as the text language reads it: its length and its first LabelLineWidth
// bytes, the most it prints. Two lines whose starts are alike print alike.
struct LineStart {
  uint8_t Length = 0;
  unsigned char Chars[LabelLineWidth] = {};
};

// The last row made: its bytes, copied one after the other for the run, and what they were made
// from, to tell a row that reads the same.
struct MadeRow {
  unsigned char Bytes[RunBytes] = {};  // the row's bytes in Bytes[0..Length), then its copies
  int Length = 0;                      // bytes of one row; 0 before the first row
  int Copies = 0;                      // how many times the row's bytes are in Bytes
  int Held = 0;                        // rows of the run not yet handed over, at most Copies
  int Positions = 0;
  bool Test = false;
  const LabelText* Labels[MaxLabelColumns] = {};  // the row's labels, to tell the same ones again
  PositionKind Kinds[MaxLabelColumns] = {};
  LineStart Lines[MaxLabelColumns][MessageLineCount];  // the lines of each position's own label
};

// Kept here rather than on the stack: a run is handed over from it, and the next row compares
// itself with it.
MadeRow LastRow;

// What position column of row holds.
PositionKind KindOf(const LabelRow& row, int column) {
  const LabelText* label = row.Labels[column];
  if (label == nullptr) return PositionKind::Blank;
  if (column > 0 && label == row.Labels[column - 1]) return PositionKind::SameAsLeft;
  return PositionKind::Own;
}

// How many bytes of a label line are printed: its characters, at most a label line's width.
int TextLength(const LabelLine& line) {
  return line.Length < LabelLineWidth ? line.Length : LabelLineWidth;
}

// Whether line starts as kept: a comparison of fixed size, which may call lines that print alike
// different (a row made again), never the other way round.
bool StartsAsKept(const LabelLine& line, const LineStart& kept) {
  return line.Length == kept.Length && std::memcmp(line.Chars, kept.Chars, LabelLineWidth) == 0;
}

// Whether the label at position column reads as the kept one.
bool ReadsAsKept(const LabelRow& row, int column) {
  const LabelText& label = *row.Labels[column];
  for (int n = 0; n < MessageLineCount; ++n) {
    if (!StartsAsKept(label.Line[n], LastRow.Lines[column][n])) return false;
  }
  return true;
}

// Whether row's positions hold what the last row's held: the same labels as pointers (which the
// form's sheet gives every row), or failing that the same kinds of position.
bool HoldsLastRowKinds(const LabelRow& row) {
  int same = 0;
  while (same < row.Positions && row.Labels[same] == LastRow.Labels[same]) ++same;
  if (same == row.Positions) return true;
  for (int column = 0; column < row.Positions; ++column) {
    if (KindOf(row, column) != LastRow.Kinds[column]) return false;
  }
  return true;
}

// Whether row would print as the last row made: the same positions holding labels that read the
// same.
bool RepeatsLastRow(const LabelRow& row) {
  if (LastRow.Length == 0 || row.Positions != LastRow.Positions || row.Test != LastRow.Test ||
      !HoldsLastRowKinds(row))
    return false;
  for (int column = 0; column < row.Positions; ++column) {
    if (LastRow.Kinds[column] == PositionKind::Own && !ReadsAsKept(row, column)) return false;
  }
  return true;
}

// Keeps what row's bytes are made from, for the next row to compare itself with.
void KeepRowLabels(const LabelRow& row) {
  LastRow.Positions = row.Positions;
  LastRow.Test = row.Test;
  std::memcpy(LastRow.Labels, row.Labels, sizeof row.Labels);
  for (int column = 0; column < row.Positions; ++column) {
    LastRow.Kinds[column] = KindOf(row, column);
    if (LastRow.Kinds[column] != PositionKind::Own) continue;
    for (int n = 0; n < MessageLineCount; ++n) {
      const LabelLine& line = row.Labels[column]->Line[n];
      LineStart& kept = LastRow.Lines[column][n];
      static_assert(sizeof line.Chars >= sizeof kept.Chars);
      kept.Length = line.Length;
      std::memcpy(kept.Chars, line.Chars, sizeof kept.Chars);
    }
  }
}

// Puts line of a label at out, then blanks up to the position's pitch; returns the end of the
// position's width (the test label's position stops at the label's width, and what follows is
// written over). A label line's first LabelLineWidth bytes are copied, a copy of fixed size, and
// blanks then put over the characters not in use.
unsigned char* PutPosition(unsigned char* out, const LabelLine& line, int width) {
  static_assert(sizeof line.Chars >= LabelLineWidth);
  const int length = TextLength(line);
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

// Makes the five print lines of row into the last row's bytes, which nothing held back uses.
void MakeRow(const LabelRow& row) {
  const int width = row.Test ? LabelLineWidth : PositionPitch;
  unsigned char* out = LastRow.Bytes;
  for (int n = 1; n <= MessageLineCount; ++n) out = PutPrintLine(out, row, n, width);
  LastRow.Length = static_cast<int>(out - LastRow.Bytes);
  LastRow.Copies = 1;
  KeepRowLabels(row);
}

// Hands over the rows held back, in one piece.
void HandOverRun(const LabelJob& job) {
  if (LastRow.Held == 0) return;
  const int count = LastRow.Held * LastRow.Length;
  LastRow.Held = 0;
  job.Sink.Send(job.Sink.Context, LastRow.Bytes, count);
}

// Holds the last row back once more, copying its bytes the first time the run reaches so far;
// a full run is handed over.
void HoldLastRow(const LabelJob& job) {
  if (LastRow.Held == LastRow.Copies) {
    const size_t made = static_cast<size_t>(LastRow.Copies) * LastRow.Length;
    std::memcpy(LastRow.Bytes + made, LastRow.Bytes, static_cast<size_t>(LastRow.Length));
    ++LastRow.Copies;
  }
  ++LastRow.Held;
  if ((LastRow.Held + 1) * LastRow.Length > RunBytes) HandOverRun(job);
}

// A job that ended early (a failed write) may have left rows held back; they are not this job's.
void BeginTextJob(const LabelJob&) { LastRow.Held = 0; }

// Five print lines, each holding line n of the label of every position: the row made, unless it
// reads as the last, and held back in the run of its bytes.
void PutTextRow(const LabelJob& job, const LabelRow& row) {
  if (!RepeatsLastRow(row)) {
    HandOverRun(job);
    MakeRow(row);
  }
  HoldLastRow(job);
}

void EndTextJob(const LabelJob& job) { HandOverRun(job); }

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
