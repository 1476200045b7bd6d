#pragma once
// The emulated console's state, kept by text_console.cpp and shared with the field line reader;
// declared here so that the console's state is in one place. Positions are screen coordinates.

#include <cstdint>

#include "platform/counted_string.h"
#include "platform/text_console.h"

inline constexpr uint8_t BlankChar = ' ';
inline constexpr uint8_t DefaultAttr = 0x07;  // light grey on black, as the PC starts
inline constexpr int StreamCapacity = 512;

// Everything the console holds.
struct ConsoleState {
  int Columns = 80;                                        // screen width, as attached
  int Rows = 25;                                           // screen height, as attached
  bool Monochrome = false;                                 // the host shows no colours
  ScreenCell Cells[MaxScreenRows][MaxScreenColumns] = {};  // the screen, row by row
  int Left = 1;                                            // the active window's edges
  int Top = 1;
  int Right = 80;
  int Bottom = 25;
  int CursorX = 1;  // the cursor
  int CursorY = 1;
  uint8_t Attr = DefaultAttr;                 // colours of what is written next
  bool CursorVisible = true;                  // the hardware cursor is shown
  bool BreakAbort = true;                     // Ctrl-Break ends the program
  uint32_t Changes = 0;                       // changes to the cells since start
  uint32_t Scrolls = 0;                       // scrolls of the window since start
  uint32_t Bells = 0;                         // bells rung since start
  bool Placed = false;                        // the screen has been placed
  unsigned char Stream[StreamCapacity] = {};  // output before the screen was placed
  int StreamLength = 0;
  bool ScanCodePending = false;  // ReadMenuKey owes a scan code
  unsigned char PendingScanCode = 0;
  ScratchText PreviousFieldLine = {};  // the last line ReadFieldLine read
};

// The one console.
extern ConsoleState Console;

// Writes one cell without moving the cursor.
void WriteCell(int column, int row, uint8_t character, uint8_t attr);

// Writes one glyph at the cursor and advances it, wrapping at the window's right edge.
void PutGlyph(unsigned char character);

// Ends the program when the break abort is on and the key is Ctrl-Break or Ctrl-C.
void CheckBreakKey(uint16_t keyWord);
