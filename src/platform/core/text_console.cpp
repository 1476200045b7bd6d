// The emulated PC text console: the cell buffer, the active window, the cursor and colours, text
// output with wrapping and scrolling, and the menu's keys (the field line is field_line.cpp). The
// host shows the cells; this file never talks to a terminal.

#include "platform/text_console.h"

#include "platform/bios.h"
#include "platform/console_host.h"
#include "platform/core/console_state.h"
#include "platform/key_words.h"

ConsoleState Console;

// Writes one cell without moving the cursor.
void WriteCell(int column, int row, uint8_t character, uint8_t attr) {
  ScreenCell& cell = Console.Cells[row - 1][column - 1];
  if (cell.Char == character && cell.Attr == attr) return;
  cell.Char = character;
  cell.Attr = attr;
  ++Console.Changes;
}

namespace {

// Control codes that the console acts on instead of showing their glyph.
constexpr unsigned char Bell = 0x07;
constexpr unsigned char Backspace = 0x08;
constexpr unsigned char LineFeed = 0x0A;
constexpr unsigned char CarriageReturn = 0x0D;

// Marks the screen as placed: from now on the host shows cells, not a stream.
void PlaceScreen() { Console.Placed = true; }

// Keeps a byte of output for the host while the screen is not yet placed.
void StreamByte(unsigned char byte) {
  if (Console.Placed) return;
  if (Console.StreamLength == StreamCapacity) HostFlush();
  if (Console.StreamLength < StreamCapacity) Console.Stream[Console.StreamLength++] = byte;
}

// Fills part of one screen row with blanks in the current colours.
void BlankRow(int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column <= toColumn; ++column)
    WriteCell(column, row, BlankChar, Console.Attr);
}

// Scrolls the active window alone up one row; its new bottom row is blank.
void ScrollWindowUp() {
  for (int row = Console.Top; row < Console.Bottom; ++row) {
    for (int column = Console.Left; column <= Console.Right; ++column) {
      const ScreenCell& below = Console.Cells[row][column - 1];
      WriteCell(column, row, below.Char, below.Attr);
    }
  }
  BlankRow(Console.Bottom, Console.Left, Console.Right);
  ++Console.Scrolls;
}

// Moves the cursor down one row, scrolling the window from its bottom row.
void LineFeedCursor() {
  if (Console.CursorY < Console.Bottom) {
    ++Console.CursorY;
  } else {
    ScrollWindowUp();
  }
}

}  // namespace

// Writes one glyph at the cursor and advances it, wrapping at the window's right edge.
void PutGlyph(unsigned char character) {
  WriteCell(Console.CursorX, Console.CursorY, character, Console.Attr);
  if (Console.CursorX < Console.Right) {
    ++Console.CursorX;
  } else {
    Console.CursorX = Console.Left;
    LineFeedCursor();
  }
}

// Ends the program when the break abort is on and the key is Ctrl-Break or Ctrl-C.
void CheckBreakKey(uint16_t keyWord) {
  if (Console.BreakAbort && (keyWord == 0 || (keyWord & 0xFF) == 0x03))
    HostEndProgram(255, nullptr, nullptr);
}

void AttachConsole() {
  int columns = 80;
  int rows = 25;
  bool monochrome = false;
  HostAttach(columns, rows, monochrome);
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  Console.Columns = columns < MaxScreenColumns ? columns : MaxScreenColumns;
  Console.Rows = rows < MaxScreenRows ? rows : MaxScreenRows;
  Console.Monochrome = monochrome;
  // Only the screen's own cells: the rest are never read, and stay untouched pages.
  for (int row = 0; row < Console.Rows; ++row) {
    for (int column = 0; column < Console.Columns; ++column)
      Console.Cells[row][column] = {BlankChar, DefaultAttr};
  }
  Console.Left = 1;
  Console.Top = 1;
  Console.Right = Console.Columns;
  Console.Bottom = Console.Rows;
  Console.CursorX = 1;
  Console.CursorY = 1;
  Console.Attr = DefaultAttr;
  Console.CursorVisible = true;
  Console.BreakAbort = true;
  ++Console.Changes;
  Console.Placed = false;
  Console.StreamLength = 0;
  Console.ScanCodePending = false;
  ClearString(Console.PreviousFieldLine);
}

int ConsoleColumns() { return Console.Columns; }
int ConsoleRows() { return Console.Rows; }
bool ConsoleMonochrome() { return Console.Monochrome; }

void SetBreakAbort(bool enabled) { Console.BreakAbort = enabled; }

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > Console.Columns) return;
  if (top < 1 || top > bottom || bottom > Console.Rows) return;
  Console.Left = left;
  Console.Top = top;
  Console.Right = right;
  Console.Bottom = bottom;
  Console.CursorX = left;
  Console.CursorY = top;
  PlaceScreen();
}

int WindowLeft() { return Console.Left; }
int WindowRight() { return Console.Right; }

void MoveCursor(int column, int row) {
  if (column < 1 || row < 1) return;
  if (column > Console.Right - Console.Left + 1 || row > Console.Bottom - Console.Top + 1) return;
  Console.CursorX = Console.Left + column - 1;
  Console.CursorY = Console.Top + row - 1;
  PlaceScreen();
}

int CursorColumn() { return Console.CursorX - Console.Left + 1; }
int CursorRow() { return Console.CursorY - Console.Top + 1; }

void SetForeground(int colour) {
  Console.Attr = static_cast<uint8_t>((Console.Attr & 0xF0) | (colour & 0x0F));
}

void SetBackground(int colour) {
  Console.Attr = static_cast<uint8_t>((Console.Attr & 0x0F) | ((colour & 0x07) << 4));
}

void ClearWindow() {
  for (int row = Console.Top; row <= Console.Bottom; ++row)
    BlankRow(row, Console.Left, Console.Right);
  Console.CursorX = Console.Left;
  Console.CursorY = Console.Top;
  PlaceScreen();
}

void ClearToLineEnd() {
  BlankRow(Console.CursorY, Console.CursorX, Console.Right);
  PlaceScreen();
}

void PutChar(unsigned char character) {
  StreamByte(character);
  switch (character) {
    case Bell:
      ++Console.Bells;
      break;
    case Backspace:
      if (Console.CursorX > Console.Left) --Console.CursorX;
      break;
    case LineFeed:
      LineFeedCursor();
      break;
    case CarriageReturn:
      Console.CursorX = Console.Left;
      break;
    default:
      PutGlyph(character);
      break;
  }
}

void PutBytes(const unsigned char* bytes, int count) {
  for (int i = 0; i < count; ++i) PutChar(bytes[i]);
}

void PutText(const char* text) {
  for (; *text != '\0'; ++text) PutChar(static_cast<unsigned char>(*text));
}

void PutNumber(int32_t value) {
  char digits[12];
  int count = 0;
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) PutChar('-');
  while (count > 0) PutChar(static_cast<unsigned char>(digits[--count]));
}

void NewLine() {
  PutChar(CarriageReturn);
  PutChar(LineFeed);
}

unsigned char ReadMenuKey() {
  if (Console.ScanCodePending) {
    Console.ScanCodePending = false;
    return Console.PendingScanCode;
  }
  uint16_t keyWord = BiosReadKey();
  while (IsPastedKey(keyWord)) keyWord = BiosReadKey();
  CheckBreakKey(keyWord);
  unsigned char character = static_cast<unsigned char>(keyWord & 0xFF);
  if (character == 0) {
    Console.ScanCodePending = true;
    Console.PendingScanCode = static_cast<unsigned char>(keyWord >> 8);
  }
  return character;
}

const ScreenCell& ScreenCellAt(int column, int row) { return Console.Cells[row - 1][column - 1]; }

bool ConsoleCursorVisible() { return Console.CursorVisible; }
int ConsoleCursorScreenColumn() { return Console.CursorX; }
int ConsoleCursorScreenRow() { return Console.CursorY; }

void SetConsoleCursorVisible(bool visible) {
  if (Console.CursorVisible != visible) ++Console.Changes;
  Console.CursorVisible = visible;
}

uint32_t ConsoleChangeCount() { return Console.Changes; }
bool ConsoleScreenPlaced() { return Console.Placed; }

int TakeConsoleStream(unsigned char* bytes, int capacity) {
  int count = Console.StreamLength < capacity ? Console.StreamLength : capacity;
  for (int i = 0; i < count; ++i) bytes[i] = Console.Stream[i];
  for (int i = count; i < Console.StreamLength; ++i) Console.Stream[i - count] = Console.Stream[i];
  Console.StreamLength -= count;
  return count;
}

uint32_t ConsoleBellCount() { return Console.Bells; }
