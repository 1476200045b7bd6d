// The line editor on the emulated console: one table of edits, each from a start text and cursor
// index through a sequence of keys to the line handed back, the final index and what the screen
// row shows.

#include "entry/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_words.h"
#include "platform/text_console.h"
#include "support/scripted_host.h"

namespace {

// The test window: screen columns 11 to WindowRight, rows 5 to 10; the edit starts at window
// column 3 of window row 2, that is screen column 13 of screen row 6.
constexpr int WindowLeftEdge = 11;
constexpr int WindowTopEdge = 5;
constexpr int WindowBottomEdge = 10;
constexpr int StartColumn = 3;
constexpr int StartRow = 2;
constexpr int StartScreenColumn = WindowLeftEdge + StartColumn - 1;
constexpr int StartScreenRow = WindowTopEdge + StartRow - 1;

// Every cell of the edit row is a dot before the edit, so that what the editor wrote, the erasing
// blanks included, shows against what it left alone.
constexpr char Untouched = '.';

// One named key of the key notation used in the table.
struct NamedKey {
  const char* Name;
  uint16_t KeyWord;
};

// clang-format off
constexpr NamedKey NamedKeys[] = {
  // name      key word (AH scan code, AL character)
  { "<CR>",    KeyEnter },
  { "<ESC>",   KeyEsc },
  { "<BS>",    KeyBackspace },
  { "<DEL>",   KeyDelete },
  { "<INS>",   KeyInsert },
  { "<HOME>",  KeyHome },
  { "<END>",   KeyEnd },
  { "<L>",     KeyLeft },
  { "<R>",     KeyRight },
  { "<^L>",    KeyCtrlLeft },
  { "<^R>",    KeyCtrlRight },
  { "<^W>",    0x1117 },
  { "<^E>",    0x1205 },
  { "<^A>",    0x1E01 },
  { "<TAB>",   KeyTab },
  { "<UP>",    KeyUp },
  { "<PGDN>",  KeyPageDown },
  { "<F1>",    KeyF1 },
  { "<^HOME>", KeyCtrlHome },
  { "<BRK>",   0x0000 },  // Ctrl-Break
  { "<x7F>",   0x0E7F },
  { "<x82>",   0x0082 },  // e acute, code page 437
  { "<xE9>",   0x00E9 },
};
// clang-format on

// The key words of a key notation: plain characters as a US keyboard gives them, <NAME> as above.
std::vector<uint16_t> KeyWordsOf(const std::string& keys) {
  std::vector<uint16_t> words;
  size_t at = 0;
  while (at < keys.size()) {
    bool named = false;
    for (const NamedKey& key : NamedKeys) {
      std::string name = key.Name;
      if (keys.compare(at, name.size(), name) == 0) {
        words.push_back(key.KeyWord);
        at += name.size();
        named = true;
        break;
      }
    }
    if (!named) words.push_back(AsciiKeyWord(static_cast<unsigned char>(keys[at++])));
  }
  return words;
}

// The counted string of a text.
ScratchText ScratchOf(const std::string& text) {
  ScratchText counted = {};
  for (char character : text) AppendChar(counted, static_cast<unsigned char>(character));
  return counted;
}

// The text of a counted string.
std::string TextOf(const ScratchText& text) {
  return std::string(reinterpret_cast<const char*>(text.Chars), text.Length);
}

struct EditCase {
  const char* Start;  // the caller's text
  int16_t MaxLen;
  int16_t Pos;       // the caller's cursor index going in
  int WindowRight;   // screen column of the window's right edge
  const char* Keys;  // ending with <CR> or <ESC>
  const char* Text;  // the caller's text afterwards
  int16_t FinalPos;
  const char* Row;  // the edit row from the start column to the window's right edge
};

// Row cells: the edit's characters followed by dots up to the right edge, which is column 60 of
// the screen (48 cells from the start column) unless the case narrows the window.
constexpr int Wide = 60;

// clang-format off
const EditCase EditCases[] = {
  // start        max  pos  window keys                     text         pos  row (dots are cells left alone)
  // Word left: onto the start of the word, then of the word before; from past the end as well.
  { "ab cd",      34,  5,   Wide,  "<^L><CR>",              "ab cd",     4,   "ab cd" },
  { "ab cd",      34,  5,   Wide,  "<^L><^L><CR>",          "ab cd",     1,   "ab cd" },
  { "ab cd",      34,  6,   Wide,  "<^L><CR>",              "ab cd",     4,   "ab cd" },
  { " ab",        34,  2,   Wide,  "<^L><CR>",              " ab",       1,   " ab" },
  { "ab  cd",     34,  1,   Wide,  "<^L><CR>",              "ab  cd",    1,   "ab  cd" },
  { "ab  cd",     34,  4,   Wide,  "<^L><CR>",              "ab  cd",    1,   "ab  cd" },
  { "  ",         34,  3,   Wide,  "<^L><CR>",              "  ",        1,   "  " },
  // Word right: over the rest of the word and the blanks after it, or to just past the end.
  { "ab  cd",     34,  1,   Wide,  "<^R><CR>",              "ab  cd",    5,   "ab  cd" },
  { "ab  cd",     34,  5,   Wide,  "<^R><CR>",              "ab  cd",    7,   "ab  cd" },
  { "ab  cd",     34,  7,   Wide,  "<^R><CR>",              "ab  cd",    7,   "ab  cd" },
  // Word deletion: the word and its blanks, only the blanks, the rest of a word, nothing at the end;
  // the line is redrawn and as many blanks written as characters went.
  { "ab  cd",     34,  1,   Wide,  "<^W><CR>",              "cd",        1,   "cd    " },
  { "ab  cd",     34,  3,   Wide,  "<^W><CR>",              "abcd",      3,   "abcd  " },
  { "abc de",     34,  2,   Wide,  "<^W><CR>",              "ade",       2,   "ade   " },
  { "ab",         34,  3,   Wide,  "<^W><CR>",              "ab",        3,   "ab" },
  // Ctrl-E blanks the tail in place; at the end it does nothing.
  { "abcdef",     34,  3,   Wide,  "<^E><CR>",              "ab",        3,   "ab    " },
  { "abc",        34,  4,   Wide,  "<^E><CR>",              "abc",       4,   "abc" },
  // Backspace and Delete: one erasing blank each; nothing at position 1 and past the end.
  { "abc",        34,  3,   Wide,  "<BS><CR>",              "ac",        2,   "ac " },
  { "ab",         34,  1,   Wide,  "<BS><CR>",              "ab",        1,   "ab" },
  { "abc",        34,  1,   Wide,  "<DEL><CR>",             "bc",        1,   "bc " },
  { "ab",         34,  3,   Wide,  "<DEL><CR>",             "ab",        3,   "ab" },
  // Insert mode inserts before the cursor; a full line takes nothing more.
  { "ac",         34,  2,   Wide,  "b<CR>",                 "abc",       3,   "abc" },
  { "abcde",      5,   3,   Wide,  "xy<CR>",                "abcde",     3,   "abcde" },
  { "abcde",      5,   6,   Wide,  "x<CR>",                 "abcde",     6,   "abcde" },
  // Overwrite mode replaces at 1..maxLen and nothing beyond; at the end of a shorter line it appends.
  { "abcde",      5,   4,   Wide,  "<INS>xyz<CR>",          "abcxy",     6,   "abcxy" },
  { "abcde",      5,   1,   Wide,  "<INS>V<CR>",            "Vbcde",     2,   "Vbcde" },
  { "ab",         5,   3,   Wide,  "<INS>cd<CR>",           "abcd",      5,   "abcd" },
  { "ab",         3,   2,   Wide,  "<INS>xyz<CR>",          "axy",       4,   "axy" },
  { "abc",        34,  1,   Wide,  "<INS><INS>X<CR>",       "Xabc",      2,   "Xabc" },
  // Cursor keys stay within 1..len + 1.
  { "abc",        34,  2,   Wide,  "<HOME>X<END>Y<L><L>Z<R><R><R><CR>",
                                                          "XabZcY",    7,   "XabZcY" },
  { "ab",         34,  1,   Wide,  "<L><CR>",               "ab",        1,   "ab" },
  // Esc hands back the old text, and the index where the edit stood.
  { "abc",        34,  4,   Wide,  "xyz<BS><ESC>",          "abc",       6,   "abcxy " },
  { "abc",        34,  1,   Wide,  "<^E><ESC>",             "abc",       1,   "   " },
  // The start text is cut to maxLen, the index brought into 1..len + 1.
  { "abcdefgh",   5,   1,   Wide,  "<CR>",                  "abcde",     1,   "abcde" },
  { "abcdefgh",   5,   9,   Wide,  "<ESC>",                 "abcdefgh",  6,   "abcde" },
  { "ab",         34,  0,   Wide,  "<CR>",                  "ab",        1,   "ab" },
  { "ab",         34,  -7,  Wide,  "<CR>",                  "ab",        1,   "ab" },
  { "ab",         34,  40,  Wide,  "<CR>",                  "ab",        3,   "ab" },
  // A window 10 wide leaves 7 cells right of the start column: the line stops short of its last one.
  { "",           34,  1,   20,    "abcdefghij<CR>",        "abcdefg",   8,   "abcdefg." },
  { "abcdefghijk",34,  1,   20,    "<CR>",                  "abcdefg",   1,   "abcdefg." },
  { "abcdef",     34,  7,   20,    "<INS>xyz<CR>",          "abcdefx",   8,   "abcdefx." },
  // No room at all when the edit starts in the window's last column.
  { "abc",        34,  1,   13,    "xy<CR>",                "",          1,   "." },
  // Keys with a character outside 20h..7Eh, and keys without one that the editor does not know.
  { "ab",         34,  3,   Wide,  "<TAB><^A><x7F><x82><xE9><BRK><UP><PGDN><F1><^HOME><CR>",
                                                          "ab",        3,   "ab" },
};
// clang-format on

// The edit row as the test reads it: dots for the cells the editor left alone.
std::string ExpectedRow(const EditCase& row) {
  std::string cells = row.Row;
  int width = row.WindowRight - StartScreenColumn + 1;
  cells.resize(static_cast<size_t>(width), Untouched);
  return cells;
}

// A fresh screen with the test window active, its edit row dotted, the cursor at the start.
void PrepareWindow(int windowRight) {
  StartScriptedConsole();
  SetWindow(WindowLeftEdge, WindowTopEdge, windowRight, WindowBottomEdge);
  int width = windowRight - WindowLeftEdge + 1;
  MoveCursor(1, StartRow);
  for (int column = 1; column <= width; ++column) PutChar(Untouched);
  MoveCursor(StartColumn, StartRow);
}

TEST(LineEditorTest, EditsTheLineAsEachKeySays) {
  for (const EditCase& row : EditCases) {
    SCOPED_TRACE(std::string("start '") + row.Start + "', maxLen " + std::to_string(row.MaxLen) +
                 ", pos " + std::to_string(row.Pos) + ", window right " +
                 std::to_string(row.WindowRight) + ", keys " + row.Keys);
    PrepareWindow(row.WindowRight);
    for (uint16_t keyWord : KeyWordsOf(row.Keys)) ScriptKeys({keyWord});
    ScratchText text = ScratchOf(row.Start);
    int16_t pos = row.Pos;
    ASSERT_NO_THROW(EditLine(text, row.MaxLen, pos));
    EXPECT_EQ(ScriptedKeysLeft(), 0) << "the edit ended before its last key";
    EXPECT_EQ(TextOf(text), row.Text);
    EXPECT_EQ(pos, row.FinalPos);
    EXPECT_EQ(ScreenText(StartScreenRow, StartScreenColumn, row.WindowRight), ExpectedRow(row));
    EXPECT_EQ(ConsoleCursorScreenRow(), StartScreenRow);
    EXPECT_EQ(ConsoleCursorScreenColumn(), StartScreenColumn + pos - 1);
  }
}

TEST(LineEditorTest, WritesInTheCallersColoursAndOnlyOnItsRow) {
  PrepareWindow(Wide);
  SetForeground(10);
  SetBackground(1);
  ScriptText("hello there\x17\r");  // Ctrl-W at the end deletes nothing
  ScratchText text = {};
  int16_t pos = 1;
  EditLine(text, 34, pos);
  EXPECT_EQ(TextOf(text), "hello there");
  for (int column = StartScreenColumn; column < StartScreenColumn + 11; ++column) {
    EXPECT_EQ(ScreenAttr(column, StartScreenRow), 0x1A) << "column " << column;
  }
  EXPECT_EQ(ScreenAttr(StartScreenColumn + 11, StartScreenRow), 0x07)
      << "a cell the editor did not write";
  for (int row = 1; row <= 25; ++row) {
    if (row == StartScreenRow) continue;
    EXPECT_EQ(ScreenText(row, 1, 80), std::string(80, ' ')) << "row " << row;
  }
}

TEST(LineEditorTest, ReadKeyCodeGivesTheCharacterOrTheScanCodeTimes256) {
  struct KeyCase {
    uint16_t KeyWord;
    KeyCode Code;
  };
  const KeyCase cases[] = {
      {0x1E61, 0x0061},
      {KeyEnter, KeyCodeEnter},
      {KeyEsc, KeyCodeEsc},
      {0x1117, KeyCodeCtrlW},
      {0x0082, 0x0082},
      {KeyLeft, KeyCodeLeft},
      {KeyCtrlRight, KeyCodeCtrlRight},
      {KeyDelete, KeyCodeDelete},
      {0x0000, 0x0000},
      {KeyF12, 0x8600},
  };
  StartScriptedConsole();
  for (const KeyCase& row : cases) {
    ScriptKeys({row.KeyWord});
    EXPECT_EQ(ReadKeyCode(), row.Code) << std::hex << "key word " << row.KeyWord;
  }
}

}  // namespace
