// Feeds random key words to ReadFieldLine on the form window, line after line, so that the
// previous-line recall of Ctrl-D and Ctrl-F sees every kind of earlier line. Each line read must
// hold at most n characters, all of them typed characters 20h..FFh, and the cells outside the
// window must stay as they were.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text_console.h"
#include "support/scripted_host.h"

namespace {

constexpr int Left = 6, Top = 6, Right = 78, Bottom = 24;

bool OutsideWindow(int column, int row) {
  return column < Left || column > Right || row < Top || row > Bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartScriptedConsole(80, 25);
  SetBreakAbort(false);  // as the program runs from its start on
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  SetForeground(7);
  ClearWindow();
  // Dots everywhere but the last cell, whose writing would scroll the screen.
  for (int cell = 1; cell < 80 * 25; ++cell) PutChar('.');
  SetWindow(Left, Top, Right, Bottom);
  if (size < 1) return 0;
  const int n = 1 + data[0] % 126;  // how many characters the caller keeps
  for (size_t i = 1; i + 1 < size; i += 2)
    ScriptKeys({static_cast<uint16_t>(data[i] << 8 | data[i + 1])});

  ScratchText line;
  for (;;) {
    MoveCursor(21, 1 + data[0] % 19);
    try {
      ReadFieldLine(line, n);
    } catch (const ScriptEnded&) {
      break;
    }
    if (line.Length > n) __builtin_trap();
    for (int i = 0; i < line.Length; ++i) {
      if (line.Chars[i] < 0x20) __builtin_trap();
    }
  }
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const unsigned char expected = column == 80 && row == 25 ? ' ' : '.';
      if (OutsideWindow(column, row) && ScreenCellAt(column, row).Char != expected)
        __builtin_trap();
    }
  }
  return 0;
}
