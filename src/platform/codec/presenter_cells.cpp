// The presenter's diff and erase: the console's cells compared with the copy of what the terminal
// shows, the changed ones written, runs of blanks erased where that is shorter (trusting the
// terminal's background colour erase only where it has one), the whole terminal cleared when most
// of it is blank, and the cursor's cell given its own foreground. Layer: codec, below the host.

#include "platform/codec/glyphs.h"
#include "platform/codec/presenter_state.h"
#include "platform/text_console.h"

namespace {

// Rows and columns of the console that the terminal has room for.
int VisibleColumns() {
  int columns = ConsoleColumns();
  return columns < Presenter.TerminalColumns ? columns : Presenter.TerminalColumns;
}

int VisibleRows() {
  int rows = ConsoleRows();
  return rows < Presenter.TerminalRows ? rows : Presenter.TerminalRows;
}

// Writes one cell at the cursor and follows the cursor; past the terminal's last column its
// place depends on the terminal's margins, so it is forgotten.
void SendCellWith(int column, int row, ScreenCell shown, const Pen& pen) {
  Buffers.Shown[row - 1][column - 1] = shown;
  if (column == Presenter.TerminalColumns && row == Presenter.TerminalRows &&
      Presenter.Caps.ScrollsAtLastCell) {
    Buffers.Ink[row - 1][column - 1] = InkUnknown;
    return;  // the terminal would scroll; the corner cell is left as it is
  }
  MoveCursorTo(column, row);
  UsePen(pen);
  Buffers.Ink[row - 1][column - 1] = static_cast<int8_t>(pen.Foreground);
  char bytes[MaxGlyphBytes];
  Send(bytes, EncodeGlyph(shown.Char, Presenter.Utf8, bytes));
  if (++Presenter.CursorColumn > Presenter.TerminalColumns) Presenter.CursorKnown = false;
}

// Writes one cell in the pen of its shown form.
void SendCell(int column, int row, ScreenCell shown) {
  SendCellWith(column, row, shown, PenOf(shown));
}

// Sets the foreground known for cells from column from to column to of row.
void SetInk(int row, int from, int to, int8_t ink) {
  for (int at = from; at <= to; ++at) Buffers.Ink[row - 1][at - 1] = ink;
}

}  // namespace

// Forgets the foreground of every cell the terminal has room for; the others are never shown.
void ForgetAllInk() {
  int rows = Presenter.TerminalRows < MaxScreenRows ? Presenter.TerminalRows : MaxScreenRows;
  int columns =
      Presenter.TerminalColumns < MaxScreenColumns ? Presenter.TerminalColumns : MaxScreenColumns;
  for (int row = 1; row <= rows; ++row) SetInk(row, 1, columns, InkUnknown);
}

namespace {

// The pen that clears to blanks of shown attribute blank: in colour, with the foreground that most
// of those cells have on the PC, so that erased cells carry it as the PC's cells do.
Pen ClearPen(ScreenCell blank, int rows, int columns) {
  if (Presenter.Monochrome) return PenOf(blank);
  int counts[16] = {};
  int best = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ScreenCell& cell = ScreenCellAt(column, row);
      ScreenCell shown = ShownForm(cell);
      if (shown.Char != blank.Char || shown.Attr != blank.Attr) continue;
      int foreground = cell.Attr & 0x0F;
      if (++counts[foreground] > counts[best]) best = foreground;
    }
  }
  return PenOfAttr(static_cast<uint8_t>(blank.Attr | best));
}

// Whether a cell of the console differs from what the terminal shows; sets shown to its form.
bool CellChanged(int column, int row, ScreenCell& shown) {
  shown = ShownForm(ScreenCellAt(column, row));
  const ScreenCell& old = Buffers.Shown[row - 1][column - 1];
  return !Presenter.RowKnown[row - 1] || old.Char != shown.Char || old.Attr != shown.Attr;
}

// Whether the terminal's clear can blank the screen in the look of shown, a blank cell. The last
// screen's blanks take the terminal's own look, which its clear always gives.
bool ClearShows(ScreenCell shown) {
  if (Presenter.Caps.ClearScreen[0] == '\0') return false;
  if (Presenter.LastScreen) return true;
  if (Presenter.Monochrome) return shown.Attr == MonoNormal;
  return Presenter.Caps.BackColourErase;
}

// After the last screen's clear: the blanks of each row between its first and its last character
// are part of its text (the spaces between words) and are sent in their own colours.
void MarkTextRuns(int rows, int columns) {
  for (int row = 1; row <= rows; ++row) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= columns; ++column) {
      if (ShownForm(ScreenCellAt(column, row)).Char == Blank) continue;
      if (first == 0) first = column;
      last = column;
    }
    for (int column = first; first > 0 && column <= last; ++column)
      Buffers.Shown[row - 1][column - 1] = {0x00, 0x00};  // no shown form: sent again
  }
}

}  // namespace

// Clears the whole terminal when that and drawing what is not blank afterwards takes fewer cells
// than sending the changed ones: the blanks of the commonest look need not be sent one by one then.
// A terminal that holds others' text is cleared in any case, so that none of it stays beside a
// screen smaller than the terminal; then every cell is sent.
void ClearWhenMostlyBlank() {
  bool wipe = Presenter.Wipe;
  Presenter.Wipe = false;
  int rows = VisibleRows();
  int columns = VisibleColumns();
  int counts[256] = {};
  int best = -1;
  int changed = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      ScreenCell shown = {};
      if (CellChanged(column, row, shown)) ++changed;
      if (shown.Char != Blank) continue;
      ++counts[shown.Attr];
      if (best < 0 || counts[shown.Attr] > counts[best]) best = shown.Attr;
    }
  }
  ScreenCell blank = {Blank, static_cast<uint8_t>(best)};
  int drawnAfterClear = best < 0 ? rows * columns : rows * columns - counts[best];
  // The last screen is cleared whenever it is mostly blank, so that its blanks take the
  // terminal's own colours; else only when that sends less.
  int limit = Presenter.LastScreen ? rows * columns : changed;
  if (best < 0 || drawnAfterClear * 2 >= limit || !ClearShows(blank)) {
    if (wipe && Presenter.Caps.ClearScreen[0] != '\0') {
      UsePen(DefaultPen);
      Send(Presenter.Caps.ClearScreen);
      Presenter.CursorKnown = true;
      Presenter.CursorColumn = 1;
      Presenter.CursorRow = 1;
    }
    return;
  }
  UsePen(Presenter.LastScreen ? DefaultPen : ClearPen(blank, rows, columns));
  Send(Presenter.Caps.ClearScreen);
  ForgetAllInk();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) Buffers.Shown[row - 1][column - 1] = blank;
    Presenter.RowKnown[row - 1] = true;
  }
  if (Presenter.LastScreen) MarkTextRuns(rows, columns);
  Presenter.CursorKnown = true;
  Presenter.CursorColumn = 1;
  Presenter.CursorRow = 1;
}

namespace {

// Whether the terminal's erase leaves cells looking like blanks drawn with pen: it erases in the
// current background where it has bce, else in its default one, and shows no reverse or underline.
bool EraseShows(const Pen& pen) {
  if (pen.Reverse || pen.Underline) return false;
  return pen.Background < 0 || Presenter.Caps.BackColourErase;
}

// Sends an erase (its formatted bytes) at (column, row) in pen. The bytes are copied first: the
// cursor's move formats a capability of its own.
void SendErase(int column, int row, const char* erase, const Pen& pen) {
  char bytes[TerminfoStringCapacity];
  int length = TextLength(erase);
  for (int i = 0; i < length; ++i) bytes[i] = erase[i];
  MoveCursorTo(column, row);
  UsePen(pen);
  Send(bytes, length);
}

// Blanks a run of changed blank cells from column on by erasing instead of writing spaces: to the
// end of the line when the run reaches the terminal's last column, else a count of characters when
// that is shorter. Returns the last column it blanked, or 0 when it left the run to be written.
int EraseBlankRun(int column, int row, ScreenCell blank) {
  const PresenterCaps& caps = Presenter.Caps;
  int columns = VisibleColumns();
  int end = column;      // last column of blanks of this look
  int changed = column;  // last changed cell among them
  for (int at = column + 1; at <= columns; ++at) {
    ScreenCell shown = {};
    bool differs = CellChanged(at, row, shown);
    if (shown.Char != Blank || shown.Attr != blank.Attr) break;
    end = at;
    if (differs) changed = at;
  }
  Pen pen = PenOf(blank);
  if (!EraseShows(pen)) return 0;
  const char* erase = "";
  bool toLineEnd = end == columns && columns == Presenter.TerminalColumns &&
                   caps.EraseLineEnd[0] != '\0' &&
                   TextLength(caps.EraseLineEnd) < changed - column + 1;
  if (toLineEnd) {
    erase = caps.EraseLineEnd;
    changed = columns;
  } else {
    erase = FormatTerminfo(caps.EraseChars, changed - column + 1);
    // The cursor stays where the erase began, so the next cell usually needs a move of its own.
    constexpr int MoveAfterErase = 4;
    if (erase[0] == '\0' || TextLength(erase) + MoveAfterErase >= changed - column + 1) return 0;
  }
  SendErase(column, row, erase, pen);
  for (int at = column; at <= changed; ++at) Buffers.Shown[row - 1][at - 1] = blank;
  SetInk(row, column, changed, InkUnknown);
  return changed;
}

}  // namespace

// Sends every cell that differs from what the terminal shows; runs of blanks are erased where
// that is shorter.
void SendChangedCells() {
  int rows = VisibleRows();
  int columns = VisibleColumns();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      ScreenCell shown = {};
      if (!CellChanged(column, row, shown)) continue;
      if (shown.Char == Blank) {
        int erased = EraseBlankRun(column, row, shown);
        if (erased > 0) {
          column = erased;
          continue;
        }
      }
      SendCell(column, row, shown);
    }
    Presenter.RowKnown[row - 1] = true;
  }
}

// Gives the blank under the visible cursor its own foreground when the terminal's cell may carry
// another (a blank shows none): terminals draw a block cursor in the foreground of its cell, as
// the PC does. The one cell is written as a space in its pen; an erase would not do, for the
// foreground it leaves is the terminal's choice (alacritty erases in its default foreground).
void InkCursorCell(int column, int row) {
  if (Presenter.Monochrome || column > VisibleColumns() || row > VisibleRows()) return;
  const ScreenCell& cell = ScreenCellAt(column, row);
  ScreenCell shown = ShownForm(cell);
  if (shown.Char != Blank) return;  // a character is written in its own foreground already
  Pen pen = PenOfAttr(cell.Attr);
  if (Buffers.Ink[row - 1][column - 1] == pen.Foreground) return;
  SendCellWith(column, row, shown, pen);
}
