// The presenter's cursor motion: the shortest bytes that take the terminal's cursor to a cell,
// from its address, steps, counts of columns, a return, or a rewrite of the cells between.
// Layer: codec, below the host.

#include "platform/codec/glyphs.h"
#include "platform/codec/presenter_state.h"

const char* CursorAddressFor(int column, int row) {
  return FormatTerminfo(Presenter.Caps.CursorAddress, row - 1, column - 1);
}

namespace {

// Capacity of one way of moving the cursor; a longer way is not taken.
constexpr int MoveCapacity = 96;

// One way of moving the cursor, as the bytes that do it; Length -1 when it cannot be done.
struct Move {
  char Bytes[MoveCapacity];
  int Length;
};

// Appends text to a move; a move that outgrows its capacity cannot be done.
void AppendToMove(Move& move, const char* text, int length) {
  if (move.Length < 0) return;
  if (move.Length + length > MoveCapacity) {
    move.Length = -1;
    return;
  }
  for (int i = 0; i < length; ++i) move.Bytes[move.Length + i] = text[i];
  move.Length += length;
}

void AppendToMove(Move& move, const char* text) { AppendToMove(move, text, TextLength(text)); }

// Appends count copies of a one-step capability; a missing capability makes the move impossible.
void AppendSteps(Move& move, const char* step, int count) {
  if (count > 0 && step[0] == '\0') move.Length = -1;
  for (int i = 0; i < count && move.Length >= 0; ++i) AppendToMove(move, step);
}

// Appends a parameterised capability; a missing one makes the move impossible.
void AppendFormatted(Move& move, const char* capability, int value) {
  const char* text = FormatTerminfo(capability, value);
  if (text[0] == '\0') move.Length = -1;
  AppendToMove(move, text);
}

// Appends the shown cells of row from column from up to column to, rewritten in the current pen;
// impossible when one of them would look different in it.
void AppendRewrite(Move& move, int row, int from, int to) {
  if (!Presenter.RowKnown[row - 1] || !Presenter.PenKnown) {
    move.Length = -1;
    return;
  }
  for (int at = from; at < to && move.Length >= 0; ++at) {
    const ScreenCell& cell = Buffers.Shown[row - 1][at - 1];
    if (!(PenOf(cell) == Presenter.CurrentPen)) {
      move.Length = -1;
      return;
    }
    char bytes[MaxGlyphBytes];
    AppendToMove(move, bytes, EncodeGlyph(cell.Char, Presenter.Utf8, bytes));
  }
}

// Keeps candidate when it is shorter than best.
void KeepShorter(Move& best, const Move& candidate) {
  if (candidate.Length >= 0 && (best.Length < 0 || candidate.Length < best.Length))
    best = candidate;
}

// The shortest way along the row from column from to column to, the cursor on row: steps,
// a count of columns, the column's address, a rewrite of the cells between, or a return to the
// start of the line and on from there.
Move RowMove(int row, int from, int to) {
  const PresenterCaps& caps = Presenter.Caps;
  Move best = {{}, 0};
  if (from == to) return best;
  best.Length = -1;
  Move candidate = {{}, 0};
  AppendFormatted(candidate, caps.ColumnAddress, to - 1);
  KeepShorter(best, candidate);
  if (to > from) {
    candidate = {{}, 0};
    if (to - from == 1) AppendToMove(candidate, caps.CursorRight);
    if (to - from > 1 || caps.CursorRight[0] == '\0')
      AppendFormatted(candidate, caps.ColumnsRight, to - from);
    KeepShorter(best, candidate);
    candidate = {{}, 0};
    AppendRewrite(candidate, row, from, to);
    KeepShorter(best, candidate);
    return best;
  }
  candidate = {{}, 0};
  AppendSteps(candidate, caps.CursorLeft, from - to);
  KeepShorter(best, candidate);
  candidate = {{}, 0};
  AppendFormatted(candidate, caps.ColumnsLeft, from - to);
  KeepShorter(best, candidate);
  if (caps.CarriageReturn[0] != '\0') {
    Move rest = RowMove(row, 1, to);
    candidate = {{}, 0};
    AppendToMove(candidate, caps.CarriageReturn);
    if (rest.Length >= 0) AppendToMove(candidate, rest.Bytes, rest.Length);
    if (rest.Length < 0) candidate.Length = -1;
    KeepShorter(best, candidate);
  }
  return best;
}

// The shortest way from the known cursor to (column, row) by relative moves: lines up or down
// (a line feed keeps the column in raw mode), then along the row; or down to the start of a
// line with a return and line feeds.
Move RelativeMove(int column, int row) {
  const PresenterCaps& caps = Presenter.Caps;
  Move best = {{}, -1};
  int lines = row - Presenter.CursorRow;
  Move candidate = {{}, 0};
  AppendSteps(candidate, lines > 0 ? caps.CursorDown : caps.CursorUp, lines > 0 ? lines : -lines);
  Move along = RowMove(row, Presenter.CursorColumn, column);
  if (along.Length < 0) candidate.Length = -1;
  AppendToMove(candidate, along.Bytes, along.Length < 0 ? 0 : along.Length);
  KeepShorter(best, candidate);
  if (lines > 0 && caps.CarriageReturn[0] != '\0') {
    candidate = {{}, 0};
    AppendToMove(candidate, caps.CarriageReturn);
    AppendSteps(candidate, caps.CursorDown, lines);
    Move rest = RowMove(row, 1, column);
    if (rest.Length < 0) candidate.Length = -1;
    AppendToMove(candidate, rest.Bytes, rest.Length < 0 ? 0 : rest.Length);
    KeepShorter(best, candidate);
  }
  return best;
}

}  // namespace

// Puts the terminal's cursor at (column, row) the shortest way known: its address, or a relative
// move from where it stands.
void MoveCursorTo(int column, int row) {
  if (Presenter.CursorKnown && Presenter.CursorColumn == column && Presenter.CursorRow == row)
    return;
  Move best = {{}, 0};
  AppendToMove(best, CursorAddressFor(column, row));
  if (Presenter.CursorKnown) KeepShorter(best, RelativeMove(column, row));
  Send(best.Bytes, best.Length);
  Presenter.CursorKnown = true;
  Presenter.CursorColumn = column;
  Presenter.CursorRow = row;
}
