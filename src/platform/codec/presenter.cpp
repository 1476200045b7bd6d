// The presenter: a copy of what the terminal shows, compared cell by cell with the console.

#include "platform/codec/presenter.h"

#include <cstdint>

#include "platform/codec/glyphs.h"
#include "platform/codec/terminfo.h"
#include "platform/text_console.h"

namespace {

constexpr int OutputCapacity = 32768;
constexpr int StreamChunk = 256;
constexpr unsigned char Blank = ' ';
constexpr char BellByte = '\a';

// What the terminal draws with: colours in the terminal's numbering (-1 its default) and modes.
struct Pen {
  int Foreground;
  int Background;
  bool Bold;
  bool Reverse;
  bool Underline;
};

bool operator==(const Pen& a, const Pen& b) {
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
         a.Reverse == b.Reverse && a.Underline == b.Underline;
}

constexpr Pen DefaultPen = {-1, -1, false, false, false};

// The foreground a terminal cell is known to carry: a colour, the terminal's default (-1), or
// not known (the cell was erased, or the terminal may have lost it).
constexpr int8_t InkUnknown = -2;

// How a monochrome adapter shows an attribute (IBM Monochrome Display Adapter: 00h hidden, 01h
// underline, 70h reverse, 08h bright). Any other background than black shows reversed here, so
// that a highlighted field stays visible.
enum MonoLook : uint8_t { MonoNormal, MonoUnderline, MonoReverse, MonoHidden };
constexpr uint8_t MonoBright = 0x10;

// Capabilities the presenter sends, copied from terminfo.
struct PresenterCaps {
  char CursorAddress[TerminfoStringCapacity] = {};
  char ClearScreen[TerminfoStringCapacity] = {};
  char ResetAttributes[TerminfoStringCapacity] = {};
  char BoldOn[TerminfoStringCapacity] = {};
  char ReverseOn[TerminfoStringCapacity] = {};
  char UnderlineOn[TerminfoStringCapacity] = {};
  char SetForeground[TerminfoStringCapacity] = {};
  char SetBackground[TerminfoStringCapacity] = {};
  char CursorInvisible[TerminfoStringCapacity] = {};
  char CursorNormal[TerminfoStringCapacity] = {};
  char KeypadTransmit[TerminfoStringCapacity] = {};
  char KeypadLocal[TerminfoStringCapacity] = {};
  char CarriageReturn[TerminfoStringCapacity] = {};
  char CursorDown[TerminfoStringCapacity] = {};
  char CursorUp[TerminfoStringCapacity] = {};
  char CursorRight[TerminfoStringCapacity] = {};
  char CursorLeft[TerminfoStringCapacity] = {};
  char ColumnsRight[TerminfoStringCapacity] = {};
  char ColumnsLeft[TerminfoStringCapacity] = {};
  char ColumnAddress[TerminfoStringCapacity] = {};
  char EraseLineEnd[TerminfoStringCapacity] = {};
  char EraseChars[TerminfoStringCapacity] = {};
  bool AnsiColours = true;  // setaf/setab (ANSI order) rather than setf/setb (PC order)
  int Colours = 0;
  bool BackColourErase = false;    // clearing fills with the current background
  bool ScrollsAtLastCell = false;  // writing the bottom-right cell scrolls (am without xenl)
};

// Everything the presenter knows of the terminal.
struct PresenterState {
  PresenterCaps Caps;
  TerminalWriter Writer = nullptr;
  bool Utf8 = true;
  bool Monochrome = false;
  int TerminalColumns = 80;
  int TerminalRows = 25;
  ScreenCell Shown[MaxScreenRows][MaxScreenColumns] = {};  // as compared: see ShownForm
  int8_t Ink[MaxScreenRows][MaxScreenColumns] = {};  // the foreground each cell was written in
  bool RowKnown[MaxScreenRows] = {};
  bool PenKnown = false;
  Pen CurrentPen = DefaultPen;
  bool CursorKnown = false;
  int CursorColumn = 1;
  int CursorRow = 1;
  int CursorVisible = -1;  // -1 unknown, 0 hidden, 1 shown
  bool KeypadSent = false;
  bool Placed = false;  // the screen has been taken over from the stream
  bool Stale = true;    // cells must be compared even if the console did not change
  bool Wipe = true;     // the terminal holds text of others (at start, after a resize)
  uint32_t Changes = 0;
  uint32_t Bells = 0;
  char Output[OutputCapacity] = {};
  int OutputLength = 0;
};

PresenterState Presenter;

// Hands the buffered output to the writer.
void FlushOutput() {
  if (Presenter.OutputLength > 0 && Presenter.Writer != nullptr) {
    Presenter.Writer(Presenter.Output, Presenter.OutputLength);
  }
  Presenter.OutputLength = 0;
}

void Send(const char* bytes, int count) {
  if (Presenter.OutputLength + count > OutputCapacity) FlushOutput();
  for (int i = 0; i < count; ++i) Presenter.Output[Presenter.OutputLength++] = bytes[i];
}

void Send(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  Send(text, length);
}

// PC colour n as ANSI colour: blue and red swap places (bits 0 and 2).
int AnsiColour(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// The terminal's number for PC colour n.
int TerminalColour(int pc) { return Presenter.Caps.AnsiColours ? AnsiColour(pc) : pc; }

uint8_t MonoLookOf(uint8_t attr) {
  int foreground = attr & 0x07;
  int background = (attr >> 4) & 0x07;
  uint8_t bright = (attr & 0x08) != 0 ? MonoBright : 0;
  if (foreground == 0 && background == 0) return MonoHidden;
  if (background != 0) return MonoReverse | bright;
  if (foreground == 1) return MonoUnderline | bright;
  return MonoNormal | bright;
}

// A cell as the terminal shows it, so that cells that look alike compare equal: 00h is a blank,
// a blank has no foreground, a monochrome attribute is its look.
ScreenCell ShownForm(ScreenCell cell) {
  uint8_t glyph = cell.Char == 0x00 ? Blank : cell.Char;
  if (!Presenter.Monochrome) {
    uint8_t attr = glyph == Blank ? static_cast<uint8_t>(cell.Attr & 0x70) : cell.Attr;
    return {glyph, attr};
  }
  uint8_t look = MonoLookOf(cell.Attr);
  if (look == MonoHidden) return {Blank, MonoNormal};
  if (glyph == Blank) look &= static_cast<uint8_t>(~MonoBright);
  return {glyph, look};
}

// The pen that draws an attribute in its shown form, foreground included.
Pen PenOfAttr(uint8_t attr) {
  Pen pen = DefaultPen;
  if (Presenter.Monochrome) {
    pen.Bold = (attr & MonoBright) != 0;
    pen.Reverse = (attr & 0x0F) == MonoReverse;
    pen.Underline = (attr & 0x0F) == MonoUnderline;
  } else {
    int foreground = attr & 0x0F;
    if (Presenter.Caps.Colours < 16 && foreground >= 8) {
      foreground &= 7;
      pen.Bold = true;
    }
    pen.Foreground = TerminalColour(foreground);
    pen.Background = TerminalColour((attr >> 4) & 0x07);
  }
  return pen;
}

// The pen a cell in its shown form is drawn with. A blank keeps the current foreground and
// boldness, which it does not show.
Pen PenOf(ScreenCell shown) {
  Pen pen = PenOfAttr(shown.Attr);
  if (shown.Char == Blank && Presenter.PenKnown) {
    pen.Foreground = Presenter.CurrentPen.Foreground;
    pen.Bold = Presenter.CurrentPen.Bold;
  }
  return pen;
}

// Switches the terminal to pen, sending only the parts that differ.
void UsePen(const Pen& pen) {
  Pen& current = Presenter.CurrentPen;
  if (Presenter.PenKnown && current == pen) return;
  bool modeOff = (current.Bold && !pen.Bold) || (current.Reverse && !pen.Reverse) ||
                 (current.Underline && !pen.Underline) ||
                 (current.Foreground >= 0 && pen.Foreground < 0) ||
                 (current.Background >= 0 && pen.Background < 0);
  if (!Presenter.PenKnown || modeOff) {
    Send(Presenter.Caps.ResetAttributes);
    current = DefaultPen;
    Presenter.PenKnown = true;
  }
  if (pen.Bold && !current.Bold) Send(Presenter.Caps.BoldOn);
  if (pen.Reverse && !current.Reverse) Send(Presenter.Caps.ReverseOn);
  if (pen.Underline && !current.Underline) Send(Presenter.Caps.UnderlineOn);
  if (pen.Foreground >= 0 && pen.Foreground != current.Foreground) {
    Send(FormatTerminfo(Presenter.Caps.SetForeground, pen.Foreground));
  }
  if (pen.Background >= 0 && pen.Background != current.Background) {
    Send(FormatTerminfo(Presenter.Caps.SetBackground, pen.Background));
  }
  current = pen;
}

const char* CursorAddressFor(int column, int row) {
  return FormatTerminfo(Presenter.Caps.CursorAddress, row - 1, column - 1);
}

int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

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
    const ScreenCell& cell = Presenter.Shown[row - 1][at - 1];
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
  Presenter.Shown[row - 1][column - 1] = shown;
  if (column == Presenter.TerminalColumns && row == Presenter.TerminalRows &&
      Presenter.Caps.ScrollsAtLastCell) {
    Presenter.Ink[row - 1][column - 1] = InkUnknown;
    return;  // the terminal would scroll; the corner cell is left as it is
  }
  MoveCursorTo(column, row);
  UsePen(pen);
  Presenter.Ink[row - 1][column - 1] = static_cast<int8_t>(pen.Foreground);
  char bytes[MaxGlyphBytes];
  Send(bytes, EncodeGlyph(shown.Char, Presenter.Utf8, bytes));
  if (++Presenter.CursorColumn > Presenter.TerminalColumns) Presenter.CursorKnown = false;
}

// Writes one cell in the pen of its shown form.
void SendCell(int column, int row, ScreenCell shown) {
  SendCellWith(column, row, shown, PenOf(shown));
}

// The foreground that an erase in pen leaves in the cells: the pen's own where the terminal fills
// with the current colours (bce), else not known.
int8_t ErasedInk(const Pen& pen) {
  return Presenter.Caps.BackColourErase ? static_cast<int8_t>(pen.Foreground) : InkUnknown;
}

// Sets the foreground known for cells from column from to column to of row.
void SetInk(int row, int from, int to, int8_t ink) {
  for (int at = from; at <= to; ++at) Presenter.Ink[row - 1][at - 1] = ink;
}

// Sets the foreground known for every cell.
void SetAllInk(int8_t ink) {
  for (auto& row : Presenter.Ink) {
    for (int8_t& cell : row) cell = ink;
  }
}

// Forgets the foreground of every cell.
void ForgetAllInk() { SetAllInk(InkUnknown); }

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
  const ScreenCell& old = Presenter.Shown[row - 1][column - 1];
  return !Presenter.RowKnown[row - 1] || old.Char != shown.Char || old.Attr != shown.Attr;
}

// Whether the terminal's clear can blank the screen in the look of shown, a blank cell.
bool ClearShows(ScreenCell shown) {
  if (Presenter.Caps.ClearScreen[0] == '\0') return false;
  if (Presenter.Monochrome) return shown.Attr == MonoNormal;
  return Presenter.Caps.BackColourErase;
}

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
  if (best < 0 || drawnAfterClear * 2 >= changed || !ClearShows(blank)) {
    if (wipe && Presenter.Caps.ClearScreen[0] != '\0') {
      UsePen(DefaultPen);
      Send(Presenter.Caps.ClearScreen);
      Presenter.CursorKnown = true;
      Presenter.CursorColumn = 1;
      Presenter.CursorRow = 1;
    }
    return;
  }
  Pen pen = ClearPen(blank, rows, columns);
  UsePen(pen);
  Send(Presenter.Caps.ClearScreen);
  SetAllInk(ErasedInk(pen));
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) Presenter.Shown[row - 1][column - 1] = blank;
    Presenter.RowKnown[row - 1] = true;
  }
  Presenter.CursorKnown = true;
  Presenter.CursorColumn = 1;
  Presenter.CursorRow = 1;
}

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
  for (int at = column; at <= changed; ++at) Presenter.Shown[row - 1][at - 1] = blank;
  SetInk(row, column, changed, ErasedInk(pen));
  return changed;
}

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
// another (a blank shows none, and an erase leaves what the terminal chooses): terminals draw a
// block cursor in the foreground of its cell, as the PC does. Where the terminal's erase fills
// with the current colours, the blanks of the same attribute from the cursor on are erased in
// that pen, which inks the cells the cursor moves to next as well; else the one cell is written.
void InkCursorCell(int column, int row) {
  if (Presenter.Monochrome || column > VisibleColumns() || row > VisibleRows()) return;
  const ScreenCell& cell = ScreenCellAt(column, row);
  ScreenCell shown = ShownForm(cell);
  if (shown.Char != Blank) return;  // a character is written in its own foreground already
  Pen pen = PenOfAttr(cell.Attr);
  if (Presenter.Ink[row - 1][column - 1] == pen.Foreground) return;
  int end = column;
  while (end < VisibleColumns() && ScreenCellAt(end + 1, row).Attr == cell.Attr &&
         ShownForm(ScreenCellAt(end + 1, row)).Char == Blank) {
    ++end;
  }
  const char* erase = FormatTerminfo(Presenter.Caps.EraseChars, end - column + 1);
  if (!EraseShows(pen) || erase[0] == '\0') {
    SendCellWith(column, row, shown, pen);
    return;
  }
  SendErase(column, row, erase, pen);
  SetInk(row, column, end, static_cast<int8_t>(pen.Foreground));
}

// Shows or hides the terminal's cursor when that changes.
void SendCursorVisibility(bool visible) {
  int wanted = visible ? 1 : 0;
  if (Presenter.CursorVisible == wanted) return;
  Send(visible ? Presenter.Caps.CursorNormal : Presenter.Caps.CursorInvisible);
  Presenter.CursorVisible = wanted;
}

// Sends the console's stream of text written before the screen was placed, as plain text at the
// terminal's own cursor: CR, LF, BS and BEL act, every other byte is its glyph.
void SendStream() {
  unsigned char bytes[StreamChunk];
  int count = 0;
  while ((count = TakeConsoleStream(bytes, StreamChunk)) > 0) {
    for (int i = 0; i < count; ++i) {
      unsigned char byte = bytes[i];
      if (byte == '\r' || byte == '\n' || byte == '\b' || byte == BellByte) {
        char control = static_cast<char>(byte);
        Send(&control, 1);
        if (byte == BellByte) ++Presenter.Bells;
      } else {
        char glyph[MaxGlyphBytes];
        Send(glyph, EncodeGlyph(byte, Presenter.Utf8, glyph));
      }
    }
    Presenter.CursorKnown = false;
  }
}

// Copies capability name into text.
void TakeCap(const char* name, char (&text)[TerminfoStringCapacity]) {
  CopyTerminfoString(name, text);
}

}  // namespace

bool TerminfoShowsColours() {
  char text[TerminfoStringCapacity];
  bool settable = CopyTerminfoString("setaf", text) || CopyTerminfoString("setf", text);
  return TerminfoNumber("colors") >= 8 && settable;
}

bool TerminfoPlacesCursor() {
  char text[TerminfoStringCapacity];
  return CopyTerminfoString("cup", text);
}

void StartPresenter(bool utf8, bool monochrome, int terminalColumns, int terminalRows,
                    TerminalWriter writer) {
  Presenter = PresenterState{};
  PresenterCaps& caps = Presenter.Caps;
  TakeCap("cup", caps.CursorAddress);
  TakeCap("clear", caps.ClearScreen);
  TakeCap("sgr0", caps.ResetAttributes);
  TakeCap("bold", caps.BoldOn);
  TakeCap("rev", caps.ReverseOn);
  TakeCap("smul", caps.UnderlineOn);
  TakeCap("civis", caps.CursorInvisible);
  TakeCap("cnorm", caps.CursorNormal);
  TakeCap("smkx", caps.KeypadTransmit);
  TakeCap("rmkx", caps.KeypadLocal);
  TakeCap("cr", caps.CarriageReturn);
  TakeCap("cud1", caps.CursorDown);
  TakeCap("cuu1", caps.CursorUp);
  TakeCap("cuf1", caps.CursorRight);
  TakeCap("cub1", caps.CursorLeft);
  TakeCap("cuf", caps.ColumnsRight);
  TakeCap("cub", caps.ColumnsLeft);
  TakeCap("hpa", caps.ColumnAddress);
  TakeCap("el", caps.EraseLineEnd);
  TakeCap("ech", caps.EraseChars);
  if (!CopyTerminfoString("setaf", caps.SetForeground) ||
      !CopyTerminfoString("setab", caps.SetBackground)) {
    caps.AnsiColours = false;
    TakeCap("setf", caps.SetForeground);
    TakeCap("setb", caps.SetBackground);
  }
  caps.Colours = TerminfoNumber("colors");
  caps.BackColourErase = TerminfoFlag("bce");
  caps.ScrollsAtLastCell = TerminfoFlag("am") && !TerminfoFlag("xenl");
  Presenter.Writer = writer;
  Presenter.Utf8 = utf8;
  Presenter.Monochrome = monochrome || !TerminfoShowsColours();
  Presenter.TerminalColumns = terminalColumns;
  Presenter.TerminalRows = terminalRows;
  Presenter.Bells = ConsoleBellCount();
  ForgetAllInk();
}

void DistrustBackColourErase() { Presenter.Caps.BackColourErase = false; }

void PresentConsole() {
  if (!Presenter.KeypadSent) {
    Send(Presenter.Caps.KeypadTransmit);
    Presenter.KeypadSent = true;
  }
  SendStream();
  if (ConsoleScreenPlaced()) {
    if (Presenter.Stale || Presenter.Changes != ConsoleChangeCount()) {
      bool visible = ConsoleCursorVisible();
      if (!visible) SendCursorVisibility(false);
      ClearWhenMostlyBlank();
      SendChangedCells();
      Presenter.Changes = ConsoleChangeCount();
      Presenter.Stale = false;
    }
    Presenter.Placed = true;
    int column = ConsoleCursorScreenColumn();
    int row = ConsoleCursorScreenRow();
    // A terminal that cannot hide its cursor still shows it where the console's cursor stands.
    bool cannotHide = Presenter.Caps.CursorInvisible[0] == '\0';
    if ((ConsoleCursorVisible() || cannotHide) && column <= Presenter.TerminalColumns &&
        row <= Presenter.TerminalRows) {
      if (ConsoleCursorVisible()) InkCursorCell(column, row);
      MoveCursorTo(column, row);
    }
    if (ConsoleCursorVisible()) {
      SendCursorVisibility(true);
    } else {
      SendCursorVisibility(false);
    }
    if (ConsoleBellCount() != Presenter.Bells) Send(&BellByte, 1);
  }
  Presenter.Bells = ConsoleBellCount();
  FlushOutput();
}

void RepaintConsole(int terminalColumns, int terminalRows) {
  Presenter.TerminalColumns = terminalColumns;
  Presenter.TerminalRows = terminalRows;
  for (bool& known : Presenter.RowKnown) known = false;
  Presenter.CursorKnown = false;
  Presenter.PenKnown = false;
  Presenter.CursorVisible = -1;
  Presenter.Stale = true;
  Presenter.Wipe = true;
  ForgetAllInk();
}

void PresentCursorAt(int column, int row) {
  if (Presenter.Placed) {
    if (row > Presenter.TerminalRows) row = Presenter.TerminalRows;
    if (column > Presenter.TerminalColumns) column = Presenter.TerminalColumns;
    MoveCursorTo(column, row);
  }
  FlushOutput();
}

namespace {

// Appends the parts of the restore to bytes, up to capacity; returns the new length.
int AppendRestoreParts(const char* const* parts, int count, char* bytes, int length, int capacity) {
  for (int p = 0; p < count; ++p) {
    for (int i = 0; parts[p][i] != '\0' && length < capacity; ++i) bytes[length++] = parts[p][i];
  }
  return length;
}

}  // namespace

int FormatRestoreBytes(char* bytes, int capacity) {
  const char* parts[] = {Presenter.Caps.ResetAttributes, Presenter.Caps.CursorNormal,
                         Presenter.Caps.KeypadLocal};
  return AppendRestoreParts(parts, 3, bytes, 0, capacity);
}

int FormatRestoreBytesAfterFlush(char* bytes, int capacity) {
  bool reset = Presenter.PenKnown && Presenter.CurrentPen == DefaultPen;
  bool shown = Presenter.CursorVisible == 1;
  const char* parts[] = {reset ? "" : Presenter.Caps.ResetAttributes,
                         shown ? "" : Presenter.Caps.CursorNormal, Presenter.Caps.KeypadLocal};
  return AppendRestoreParts(parts, 3, bytes, 0, capacity);
}

int FormatCursorMove(int column, int row, char* bytes, int capacity) {
  const char* move = CursorAddressFor(column, row);
  int length = 0;
  while (move[length] != '\0' && length < capacity) {
    bytes[length] = move[length];
    ++length;
  }
  return length;
}
