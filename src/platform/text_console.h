#pragma once
// The PC text console: a screen of code page 437 cells with colour attributes, an active window
// that all positions are relative to, and the keyboard. None of these operations fails.
// Positions are 1-based (column, row); only SetWindow and the screen size use screen coordinates.

#include <cstdint>

#include "platform/counted_string.h"

// Largest emulated screen; a bigger terminal shows the screen in its top-left part.
inline constexpr int MaxScreenColumns = 255;
inline constexpr int MaxScreenRows = 255;

// One cell of the screen: a code page 437 character and its attribute (background << 4 |
// foreground).
struct ScreenCell {
  uint8_t Char;
  uint8_t Attr;
};

// Attaches the console to the host's screen and keyboard and measures the screen.
void AttachConsole();

// Width and height of the whole screen in cells, as measured when the console was attached.
int ConsoleColumns();
int ConsoleRows();

// Whether the console shows no colours (a monochrome adapter).
bool ConsoleMonochrome();

// Switches the break key's abort on or off; once off, Ctrl-Break never ends the program.
void SetBreakAbort(bool enabled);

// Makes the given screen rectangle the active window and puts the cursor at its (1, 1).
// An invalid rectangle changes nothing.
void SetWindow(int left, int top, int right, int bottom);

// The active window's left and right edges in screen coordinates.
int WindowLeft();
int WindowRight();

// Moves the cursor within the active window; a position outside it changes nothing.
void MoveCursor(int column, int row);

// The cursor's position relative to the active window.
int CursorColumn();
int CursorRow();

// Colours for what is written or cleared from now on: foreground 0..15, background 0..7.
void SetForeground(int colour);
void SetBackground(int colour);

// Fills the active window with blanks in the current colours; the cursor goes to (1, 1).
void ClearWindow();

// Blanks from the cursor to the window's right edge in the current colours; the cursor stays.
void ClearToLineEnd();

// Writes at the cursor in the current colours, wrapping at the window's right edge and scrolling
// the window alone from its bottom row. Bell, backspace, line feed and carriage return act as such.
void PutChar(unsigned char character);
void PutBytes(const unsigned char* bytes, int count);
void PutText(const char* text);
template <int N>
void PutText(const CountedString<N>& text) {
  PutBytes(text.Chars, text.Length);
}

// Writes a number in decimal, with a minus sign for negatives and no padding.
void PutNumber(int32_t value);

// Carriage return and line feed: column 1 of the next row, scrolling as PutChar does.
void NewLine();

// Waits for a key and returns its character without echo. A key without a character code returns
// 0, and the next call returns its scan code without waiting. Ctrl-Break returns 3. Pasted text
// is passed over: a paste never acts as a key.
unsigned char ReadMenuKey();

// Reads one typed line with echo at the cursor (characters 32..255, at most 126); Backspace and
// Ctrl-S erase the last character, Esc and Ctrl-A all of them, Ctrl-D brings back one character
// and Ctrl-F the rest of the previous line; Enter ends the line and echoes a new line. Pasted
// characters are typed and pasted line breaks dropped. line receives the first n characters typed.
void ReadFieldLine(ScratchText& line, int n);

// The screen cell at screen position (column, row); for the presenter and for tests.
const ScreenCell& ScreenCellAt(int column, int row);

// Whether the hardware cursor is shown, and where it stands in screen coordinates.
bool ConsoleCursorVisible();
int ConsoleCursorScreenColumn();
int ConsoleCursorScreenRow();
void SetConsoleCursorVisible(bool visible);

// Count of changes to the cells since start; lets the presenter skip an unchanged screen.
uint32_t ConsoleChangeCount();

// Whether anything has positioned the cursor or cleared since attaching. Until then text goes to
// the terminal as a plain stream at its own cursor, since the console cannot know where that is.
bool ConsoleScreenPlaced();

// Bytes written while the screen was not yet placed, in order, for the host to send as a stream.
// Taking them empties the stream buffer.
int TakeConsoleStream(unsigned char* bytes, int capacity);

// Count of bells rung since start.
uint32_t ConsoleBellCount();
