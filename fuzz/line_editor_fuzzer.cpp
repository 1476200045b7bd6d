// Random key sequences to the line editor on the scripted console, in a random window at a random
// start: it never crashes, the line never grows past its limit, the cursor index stays within
// 1..length + 1, and nothing is written but on the start row from the start column to the cell
// before the window's right edge.
//
// Input layout: window left, right, top, bottom, start column, start row (each taken modulo what
// fits), maxLen, pos, start text length and characters (printable), then the keys, one byte each:
//   00h-DFh  a printable character (20h + byte mod 95)
//   E0h-EFh  the next two bytes as a raw BIOS key word (AL first)
//   F0h-FFh  one of the editor's special keys
// The edit ends with Enter once the input is used up.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "entry/line_editor.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "support/scripted_host.h"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;

// The colours the editor writes in, and those of the cells it finds; they tell its writes apart.
constexpr int EditForeground = 10;
constexpr int EditBackground = 1;
constexpr uint8_t FillAttr = 0x07;
constexpr unsigned char FillChar = '#';

// clang-format off
constexpr uint16_t SpecialKeys[16] = {
  KeyBackspace, KeyDelete, KeyInsert, KeyHome, KeyEnd, KeyLeft, KeyRight, KeyCtrlLeft,
  KeyCtrlRight, 0x1117 /* Ctrl-W */, 0x1205 /* Ctrl-E */, KeyTab, KeyUp, KeyF1, 0x0000, KeyEsc,
};
// clang-format on

// The fuzz input, read one byte at a time.
struct FuzzInput {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t At = 0;
};

FuzzInput Input;

// The next input byte, 0 when the input is used up.
uint8_t NextByte() { return Input.At < Input.Size ? Input.Data[Input.At++] : 0; }

// What the edit may touch, in screen coordinates, and its limit.
struct EditBounds {
  int Row = 1;           // screen row of the line
  int FirstColumn = 1;   // screen column of the line's first character
  int LastColumn = 0;    // last screen column the line or its erasing blanks may use
  int Limit = 0;         // the effective maximum length
  uint16_t LastKey = 0;  // the last of them, which ended the edit
};

EditBounds Bounds;

// Stops the run with a message when a property fails.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "line editor property failed: %s\n", what);
  std::abort();
}

// The next key of the input; Enter once it is used up.
uint16_t ChooseKey() {
  if (Input.At >= Input.Size) return KeyEnter;
  uint8_t selector = NextByte();
  if (selector < 0xE0) return AsciiKeyWord(static_cast<unsigned char>(0x20 + selector % 95));
  if (selector < 0xF0) {
    uint8_t character = NextByte();
    return KeyWordOf(NextByte(), character);
  }
  return SpecialKeys[selector - 0xF0];
}

// Checks where the editor put the cursor, then hands it the next key.
uint16_t NextKey() {
  Require(ConsoleCursorScreenRow() == Bounds.Row, "cursor left the start row");
  int index = ConsoleCursorScreenColumn() - Bounds.FirstColumn + 1;
  Require(index >= 1 && index <= Bounds.Limit + 1, "cursor index outside 1..maxLen + 1");
  Bounds.LastKey = ChooseKey();
  return Bounds.LastKey;
}

// A value from 1 to count taken from one input byte.
int Pick(int count) { return 1 + NextByte() % count; }

// Fills one screen row with the fill character in the fill colours, column 80 by clearing so that
// nothing wraps or scrolls.
void FillRow(int row) {
  SetWindow(1, 1, Columns, Rows);
  SetForeground(FillAttr & 0x0F);
  SetBackground(FillAttr >> 4);
  MoveCursor(1, row);
  for (int column = 1; column < Columns; ++column) PutChar(FillChar);
  ClearToLineEnd();
}

// The cell the fill left at a screen column.
ScreenCell FilledCell(int column) {
  return {column < Columns ? FillChar : static_cast<unsigned char>(' '), FillAttr};
}

// Whether a cell may have been written by the edit.
bool InsideEdit(int column, int row) {
  return row == Bounds.Row && column >= Bounds.FirstColumn && column <= Bounds.LastColumn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input = FuzzInput{data, size, 0};
  // Attaching clears the largest screen the console holds, which costs far more than an edit: the
  // screen is attached and filled once, and each run puts back the one row an edit may write.
  static bool attached = false;
  if (!attached) {
    StartScriptedConsole(Columns, Rows);
    for (int row = 1; row <= Rows; ++row) FillRow(row);
    attached = true;
  }

  int left = Pick(Columns);
  int right = left - 1 + Pick(Columns - left + 1);
  int top = Pick(Rows);
  int bottom = top - 1 + Pick(Rows - top + 1);
  SetWindow(left, top, right, bottom);
  int width = right - left + 1;
  int startColumn = Pick(width);
  int startRow = Pick(bottom - top + 1);
  int lowByte = NextByte();
  auto maxLen = static_cast<int16_t>(lowByte | (NextByte() & 0x81) << 8);  // mostly 0..511
  auto pos = static_cast<int16_t>(static_cast<int8_t>(NextByte()));
  ScratchText text = {};
  int textLength = NextByte();
  for (int i = 0; i < textLength; ++i)
    AppendChar(text, static_cast<unsigned char>(0x20 + NextByte() % 95));
  const ScratchText original = text;

  int usable = width - startColumn;
  int limit = maxLen < 0 ? 0 : maxLen;
  if (limit > usable) limit = usable;
  Bounds = EditBounds{};
  Bounds.Row = top + startRow - 1;
  Bounds.FirstColumn = left + startColumn - 1;
  Bounds.LastColumn = Bounds.FirstColumn + limit - 1;
  Bounds.Limit = limit;

  MoveCursor(startColumn, startRow);
  SetForeground(EditForeground);
  SetBackground(EditBackground);
  SetScriptedKeySource(NextKey);
  EditLine(text, maxLen, pos);
  SetScriptedKeySource(nullptr);

  bool abandoned = (Bounds.LastKey & 0xFF) == 0x1B;
  if (abandoned) {
    bool same = text.Length == original.Length;
    for (int i = 0; same && i < text.Length; ++i) same = text.Chars[i] == original.Chars[i];
    Require(same, "Esc changed the caller's text");
  } else {
    Require(text.Length <= limit, "an accepted line is longer than maxLen");
    Require(pos <= text.Length + 1, "final index past the end of the line");
  }
  for (int i = 0; i < text.Length; ++i) {
    Require(text.Chars[i] >= 0x20 && text.Chars[i] <= 0x7E, "a character outside 20h..7Eh");
  }
  Require(pos >= 1 && pos <= limit + 1, "final index outside 1..maxLen + 1");

  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      if (InsideEdit(column, row)) continue;
      const ScreenCell& now = ScreenCellAt(column, row);
      const ScreenCell was = FilledCell(column);
      Require(now.Char == was.Char && now.Attr == was.Attr, "a cell outside the edit was written");
    }
  }
  FillRow(Bounds.Row);
  return 0;
}
