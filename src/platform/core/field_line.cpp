// The console's line input, as DOS reads a line from the keyboard: typed characters echoed at the
// cursor, and the editing keys of DOS line input over them and over the previous line.

#include "platform/bios.h"
#include "platform/core/console_state.h"
#include "platform/key_words.h"
#include "platform/text_console.h"

namespace {

// Longest line ReadFieldLine takes, as DOS line input does.
constexpr int FieldLineCapacity = 126;

// Where one typed character of a field line was echoed, to erase it again.
struct EchoPosition {
  int Column;
  int Row;
  uint32_t Scrolls;  // scroll count when it was written; later scrolls moved it up
};

// The line being read: what is typed so far and where each character went.
struct FieldLineState {
  ScratchText Typed = {};                          // the characters typed so far
  EchoPosition Positions[FieldLineCapacity] = {};  // where each of them was echoed
};

// Echoes one typed character of a field line and remembers where it went.
void EchoFieldChar(FieldLineState& line, unsigned char character) {
  if (line.Typed.Length >= FieldLineCapacity) return;
  line.Positions[line.Typed.Length] = {Console.CursorX, Console.CursorY, Console.Scrolls};
  AppendChar(line.Typed, character);
  PutGlyph(character);
}

// Erases the last typed character of a field line from the line and from the screen.
void EraseFieldChar(FieldLineState& line) {
  if (line.Typed.Length == 0) return;
  --line.Typed.Length;
  const EchoPosition& where = line.Positions[line.Typed.Length];
  int row = where.Row - static_cast<int>(Console.Scrolls - where.Scrolls);
  if (row < Console.Top) return;  // scrolled out of the window; nothing left to erase
  WriteCell(where.Column, row, BlankChar, Console.Attr);
  Console.CursorX = where.Column;
  Console.CursorY = row;
}

// Erases every typed character.
void EraseFieldLine(FieldLineState& line) {
  while (line.Typed.Length > 0) EraseFieldChar(line);
}

// Types the next character of the previous line, if it has one.
void RecallOneChar(FieldLineState& line) {
  const ScratchText& previous = Console.PreviousFieldLine;
  if (line.Typed.Length < previous.Length) EchoFieldChar(line, previous.Chars[line.Typed.Length]);
}

// Types the rest of the previous line.
void RecallRest(FieldLineState& line) {
  const ScratchText& previous = Console.PreviousFieldLine;
  while (line.Typed.Length < previous.Length && line.Typed.Length < FieldLineCapacity)
    EchoFieldChar(line, previous.Chars[line.Typed.Length]);
}

// One editing key of the line, by its character code, and what it does.
struct FieldLineKey {
  uint8_t Character;
  void (*Handle)(FieldLineState& line);
};

// The editing keys of DOS line input; Enter ends the line, characters from 20h up are typed and
// every other key is ignored.
// clang-format off
constexpr FieldLineKey FieldLineKeys[] = {
  // key                          action
  { KeyCharacter(KeyBackspace),   EraseFieldChar },
  { KeyCharacter(KeyCtrlS),       EraseFieldChar },
  { KeyCharacter(KeyEsc),         EraseFieldLine },
  { KeyCharacter(KeyCtrlA),       EraseFieldLine },
  { KeyCharacter(KeyCtrlD),       RecallOneChar },
  { KeyCharacter(KeyCtrlF),       RecallRest },
};
// clang-format on

// Runs the editing key or types the character of one key read.
void RunFieldLineKey(FieldLineState& line, uint8_t character) {
  for (const FieldLineKey& key : FieldLineKeys) {
    if (key.Character == character) {
      key.Handle(line);
      return;
    }
  }
  if (character >= ' ') EchoFieldChar(line, character);
}

}  // namespace

void ReadFieldLine(ScratchText& line, int n) {
  FieldLineState reading;
  for (;;) {
    uint16_t keyWord = BiosReadKey();
    CheckBreakKey(keyWord);
    uint8_t character = KeyCharacter(keyWord);
    if (character == KeyCharacter(KeyEnter)) break;
    RunFieldLineKey(reading, character);
  }
  NewLine();
  AssignString(Console.PreviousFieldLine, reading.Typed);
  AssignString(line, reading.Typed);
  CutString(line, n);
}
