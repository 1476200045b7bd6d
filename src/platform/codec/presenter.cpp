// The presenter's face: the state it keeps of the terminal, its output buffer, and the
// procedures of presenter.h that show the console (the stream, the cells, the cursor, the bell)
// and format the bytes that give the terminal back. Layer: codec, below the host; the attributes,
// the cursor's moves, the changed cells and the capabilities are files of their own.

#include "platform/codec/presenter.h"

#include "platform/codec/glyphs.h"
#include "platform/codec/presenter_state.h"
#include "platform/text_console.h"

namespace {

constexpr int StreamChunk = 256;
constexpr char BellByte = '\a';

}  // namespace

// Everything the presenter knows of the terminal, for every file of the presenter.
PresenterState Presenter;
PresenterBuffers Buffers;

namespace {

// Hands the buffered output to the writer.
void FlushOutput() {
  if (Presenter.OutputLength > 0 && Presenter.Writer != nullptr) {
    Presenter.Writer(Buffers.Output, Presenter.OutputLength);
  }
  Presenter.OutputLength = 0;
}

}  // namespace

void Send(const char* bytes, int count) {
  if (Presenter.OutputLength + count > OutputCapacity) FlushOutput();
  for (int i = 0; i < count; ++i) Buffers.Output[Presenter.OutputLength++] = bytes[i];
}

void Send(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  Send(text, length);
}

int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

namespace {

// Shows or hides the terminal's cursor when that changes.
void SendCursorVisibility(bool visible) {
  int wanted = visible ? 1 : 0;
  if (Presenter.CursorVisible == wanted) return;
  Send(visible ? Presenter.Caps.CursorNormal : Presenter.Caps.CursorInvisible);
  Presenter.CursorVisible = wanted;
}

// The PC's colours as X colour specifications (the VGA palette), for the cursor's colour.
constexpr const char* PcColourSpecs[16] = {
    "rgb:00/00/00", "rgb:00/00/aa", "rgb:00/aa/00", "rgb:00/aa/aa", "rgb:aa/00/00", "rgb:aa/00/aa",
    "rgb:aa/55/00", "rgb:aa/aa/aa", "rgb:55/55/55", "rgb:55/55/ff", "rgb:55/ff/55", "rgb:55/ff/ff",
    "rgb:ff/55/55", "rgb:ff/55/ff", "rgb:ff/ff/55", "rgb:ff/ff/ff"};

// Gives the terminal's cursor the foreground of the console's cell under it, as the PC draws its
// cursor, where the terminal can set its cursor's colour and reset it on the way out: a terminal
// that draws the cursor in a colour of its own would else hide it on a cell whose background is
// that colour (its default foreground on the form's black, with a light theme).
void SendCursorColour(int column, int row) {
  if (Presenter.Monochrome || Presenter.Caps.SetCursorColour[0] == '\0') return;
  int colour = ScreenCellAt(column, row).Attr & 0x0F;
  if (Presenter.CursorColour == colour) return;
  Send(FormatTerminfoText(Presenter.Caps.SetCursorColour, PcColourSpecs[colour]));
  Presenter.CursorColour = colour;
  Presenter.CursorColourSet = true;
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

}  // namespace

void StartPresenter(bool utf8, bool monochrome, int terminalColumns, int terminalRows,
                    TerminalWriter writer) {
  Presenter = PresenterState{};
  TakeCapabilities(Presenter.Caps);
  Presenter.Writer = writer;
  Presenter.Utf8 = utf8;
  Presenter.Monochrome = monochrome || !TerminfoShowsColours();
  Presenter.TerminalColumns = terminalColumns;
  Presenter.TerminalRows = terminalRows;
  Presenter.Bells = ConsoleBellCount();
  ForgetAllInk();
}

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
      // The last screen leaves the cursor to the terminal's own colours, for the shell.
      if (ConsoleCursorVisible() && !Presenter.LastScreen) {
        InkCursorCell(column, row);
        SendCursorColour(column, row);
      }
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

void PresentLastScreen() {
  Presenter.LastScreen = true;
  PresentConsole();
}

void RepaintConsole(int terminalColumns, int terminalRows) {
  Presenter.TerminalColumns = terminalColumns;
  Presenter.TerminalRows = terminalRows;
  for (bool& known : Presenter.RowKnown) known = false;
  Presenter.CursorKnown = false;
  Presenter.PenKnown = false;
  Presenter.CursorVisible = -1;
  Presenter.CursorColour = -1;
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
  // The cursor's colour is reset wherever the presenter may set it: a signal can come at any time.
  bool colours = !Presenter.Monochrome && Presenter.Caps.SetCursorColour[0] != '\0';
  const char* parts[] = {Presenter.Caps.ResetAttributes, Presenter.Caps.CursorNormal,
                         colours ? Presenter.Caps.ResetCursorColour : "",
                         Presenter.Caps.KeypadLocal};
  return AppendRestoreParts(parts, 4, bytes, 0, capacity);
}

int FormatRestoreBytesAfterFlush(char* bytes, int capacity) {
  bool reset = Presenter.PenKnown && Presenter.CurrentPen == DefaultPen;
  bool shown = Presenter.CursorVisible == 1;
  const char* parts[] = {reset ? "" : Presenter.Caps.ResetAttributes,
                         shown ? "" : Presenter.Caps.CursorNormal,
                         Presenter.CursorColourSet ? Presenter.Caps.ResetCursorColour : "",
                         Presenter.Caps.KeypadLocal};
  return AppendRestoreParts(parts, 4, bytes, 0, capacity);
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
