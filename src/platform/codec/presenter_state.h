#pragma once
// The presenter's own header, for its files only: what the presenter knows of the terminal (its
// capabilities, the copy of what it shows, the pen and the cursor), held in one state defined in
// presenter.cpp, and the procedures its files call in one another. Layer: codec, below the host.

#include <cstdint>

#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/text_console.h"

constexpr int OutputCapacity = 32768;
constexpr unsigned char Blank = ' ';

// What the terminal draws with: colours in the terminal's numbering (-1 its default) and modes.
struct Pen {
  int Foreground;
  int Background;
  bool Bold;
  bool Reverse;
  bool Underline;
};

// Whether two pens draw alike.
bool operator==(const Pen& a, const Pen& b);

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
  char SetCursorColour[TerminfoStringCapacity] = {};    // Cs, with Cr to reset it, or neither
  char ResetCursorColour[TerminfoStringCapacity] = {};  // Cr
  bool AnsiColours = true;  // setaf/setab (ANSI order) rather than setf/setb (PC order)
  int Colours = 0;
  bool BackColourErase = false;    // clearing fills with the current background
  bool ScrollsAtLastCell = false;  // writing the bottom-right cell scrolls (am without xenl)
};

// The presenter's large buffers, apart from its state so that they stay zero until used: only the
// part the screen covers is ever touched (a start-up touches no page it does not draw).
struct PresenterBuffers {
  ScreenCell Shown[MaxScreenRows][MaxScreenColumns];  // as compared: see ShownForm; per known row
  int8_t Ink[MaxScreenRows][MaxScreenColumns];        // the foreground each cell was written in
  char Output[OutputCapacity];
};

// Everything the presenter knows of the terminal.
struct PresenterState {
  PresenterCaps Caps;
  TerminalWriter Writer = nullptr;
  bool Utf8 = true;
  bool Monochrome = false;
  int TerminalColumns = 80;
  int TerminalRows = 25;
  bool RowKnown[MaxScreenRows] = {};
  bool PenKnown = false;
  Pen CurrentPen = DefaultPen;
  bool CursorKnown = false;
  int CursorColumn = 1;
  int CursorRow = 1;
  int CursorVisible = -1;        // -1 unknown, 0 hidden, 1 shown
  int CursorColour = -1;         // the PC colour the cursor was set to (Cs), -1 unknown or none
  bool CursorColourSet = false;  // Cs was sent: the way out resets it (Cr)
  bool LastScreen = false;       // the last flush: blanks in the terminal's own colours
  bool KeypadSent = false;
  bool Placed = false;  // the screen has been taken over from the stream
  bool Stale = true;    // cells must be compared even if the console did not change
  bool Wipe = true;     // the terminal holds text of others (at start, after a resize)
  uint32_t Changes = 0;
  uint32_t Bells = 0;
  int OutputLength = 0;
};

// The presenter's one state and its buffers, defined in presenter.cpp.
extern PresenterState Presenter;
extern PresenterBuffers Buffers;

// The output buffer (presenter.cpp): bytes for the writer, handed over at a flush or when full.
void Send(const char* bytes, int count);
void Send(const char* text);

// The length of a NUL-terminated text (presenter.cpp).
int TextLength(const char* text);

// Attributes (presenter_pen.cpp): a cell as the terminal shows it, the pens that draw it, and
// the switch of the terminal's pen.
ScreenCell ShownForm(ScreenCell cell);
Pen PenOfAttr(uint8_t attr);
Pen PenOf(ScreenCell shown);
void UsePen(const Pen& pen);

// Cursor motion (presenter_moves.cpp): the cursor address for a screen position, and the
// shortest move there.
const char* CursorAddressFor(int column, int row);
void MoveCursorTo(int column, int row);

// Changed cells and erases (presenter_cells.cpp).
void ForgetAllInk();
void ClearWhenMostlyBlank();
void SendChangedCells();
void InkCursorCell(int column, int row);

// Capabilities (presenter_caps.cpp): copies what the loaded terminfo entry offers into caps.
void TakeCapabilities(PresenterCaps& caps);
