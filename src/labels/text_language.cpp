// The text language: the label rows as plain text for continuous stock, positions a pitch apart,
// each line padded to the label's width and ended by the geometry's line end, the fifth by its row
// end, which adds the empty line between label rows. Nothing else is sent.

#include <cstring>

#include "labels/label_language.h"
#include "labels/stock_geometry.h"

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

// What is printed in each blank position, gap included: a whole pitch of blanks.
constexpr PositionText BlankPosition = RepeatedChar<PositionPitch>(' ', PositionPitch);

// The positions of the print line being made; kept here rather than on the stack, where they
// would be cleared again for every row.
PositionText LinePositions[MaxLabelColumns];

// Puts line n (1..5) of label into position, then blanks up to the position's width (the test
// label's position stops at the label's width). A label line's first LabelLineWidth bytes are
// copied, a copy of fixed size, and blanks then put over the characters not in use.
void MakeLinePosition(const LabelText& label, int n, int width, PositionText& position) {
  const LabelLine& line = label.Line[n - 1];
  static_assert(sizeof line.Chars >= LabelLineWidth);
  const int length = line.Length < LabelLineWidth ? line.Length : LabelLineWidth;
  std::memcpy(position.Chars, line.Chars, LabelLineWidth);
  std::memset(position.Chars + length, ' ', static_cast<size_t>(PositionPitch - length));
  position.Length = static_cast<uint8_t>(width);
}

template <int N>
void SendText(const LabelJob& job, const CountedString<N>& text) {
  job.Sink.Send(job.Sink.Context, text.Chars, text.Length);
}

// Ends print line n (1..5) of a label row.
void SendLineEnd(const LabelJob& job, int n) {
  if (n < MessageLineCount) {
    job.Sink.Send(job.Sink.Context, LineEnd, sizeof LineEnd);
  } else {
    job.Sink.Send(job.Sink.Context, RowEnd, sizeof RowEnd);
  }
}

void BeginTextJob(const LabelJob&) {}

// Five print lines, each holding line n of the label of every position. A line's positions are
// all made before the first is handed over, so that a position is no longer being written when
// the printer's buffer copies it.
void PutTextRow(const LabelJob& job, const LabelRow& row) {
  const int width = row.Test ? LabelLineWidth : PositionPitch;
  PositionText* const positions = LinePositions;
  for (int n = 1; n <= MessageLineCount; ++n) {
    for (int column = 0; column < row.Positions; ++column) {
      const LabelText* label = row.Labels[column];
      if (label == nullptr)
        positions[column] = BlankPosition;
      else if (column == 0 || label != row.Labels[column - 1])
        MakeLinePosition(*label, n, width, positions[column]);
      else
        positions[column] = positions[column - 1];
    }
    for (int column = 0; column < row.Positions; ++column) SendText(job, positions[column]);
    SendLineEnd(job, n);
  }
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
