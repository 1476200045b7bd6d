// DOS line input: typed characters echo at the cursor and the editing keys change the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_words.h"
#include "platform/text_console.h"
#include "support/scripted_host.h"

namespace {

// A key word holds the scan code in its high byte and the character in its low byte: Ctrl-A is 1Eh
// with 01h, plain a is 1Eh with 61h.
constexpr uint16_t CtrlA = 0x1E01;
constexpr uint16_t CtrlD = 0x2004;
constexpr uint16_t CtrlF = 0x2106;
constexpr uint16_t CtrlS = 0x1F13;

// Takes exactly Length bytes, so characters beyond the end left by a longer line never count.
std::string TextOf(const ScratchText& text) {
  return std::string(reinterpret_cast<const char*>(text.Chars), text.Length);
}

// Keys for the text, then the given keys, as one script.
std::vector<uint16_t> Keys(const std::string& text, std::initializer_list<uint16_t> more = {}) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(AsciiKeyWord(static_cast<unsigned char>(c)));
  keys.insert(keys.end(), more);
  return keys;
}

// Takes the first list by value, so it can be extended and returned without changing the caller's
// list.
std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Queues one key per call, because ScriptKeys is given a braced list and a vector cannot stand in
// for one. Calls add up to a single script.
void ScriptAll(const std::vector<uint16_t>& keys) {
  for (uint16_t key : keys) ScriptKeys({key});
}

TEST(ReadFieldLine, EditingKeysShapeTheReturnedLine) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Keys;  // without the final Enter
    // Limits the returned line only, not the typing: with 5, the keys 123456 return 12345 while
    // all six stay on the screen.
    int N;
    const char* Line;
    // The trailing blanks matter: they show that an erased character was overwritten on the screen
    // and not just dropped from the line.
    const char* Echo;  // screen row 1 from column 1 after the read
  };
  const Case cases[] = {
      {"plain", Keys("12"), 5, "12", "12   "},
      {"backspace", Keys("123", {KeyBackspace}), 5, "12", "12   "},
      {"ctrl-s", Keys("123", {CtrlS, CtrlS}), 5, "1", "1    "},
      {"backspace on empty", Keys("", {KeyBackspace, 0x33}), 5, "3", "3    "},
      {"esc", Keys("abc", {KeyEsc}), 5, "", "     "},
      {"ctrl-a then more", Keys("abc", {CtrlA, 0x1579}), 5, "y", "y    "},
      {"special keys ignored", Keys("a", {KeyLeft, KeyDelete, KeyF1, KeyEnd}), 5, "a", "a    "},
      {"control codes ignored", Keys("a", {0x3002, 0x1910, KeyTab}), 5, "a", "a    "},
      {"high characters typed", Keys("", {0x0082, 0x00FF}), 5, "\x82\xff", "\x82\xff   "},
      {"cut to n", Keys("123456"), 5, "12345", "123456 "},
      {"n of zero", Keys("9"), 0, "", "9 "},
  };
  for (const Case& c : cases) {
    // Starting afresh puts each echo at row 1, column 1, which the checks of the screen and the
    // cursor count on.
    StartScriptedConsole();
    ScriptAll(c.Keys);
    ScriptKeys({KeyEnter});
    ScratchText line;
    ReadFieldLine(line, c.N);
    EXPECT_EQ(TextOf(line), c.Line) << c.Name;
    std::string echo = c.Echo;
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(echo.size())), echo) << c.Name;
    EXPECT_EQ(CursorColumn(), 1) << c.Name;
    EXPECT_EQ(CursorRow(), 2) << c.Name << ": Enter echoes a new line";
  }
}

// Both keys copy from the previous line at the position the new line has reached. After HE, Ctrl-F
// adds llo; after Esc the position is 0 again, so all of hello comes back; after six characters
// nothing is left to copy.
TEST(ReadFieldLine, CtrlDAndCtrlFRecallThePreviousLine) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Second;
    const char* Line;
  };
  const Case cases[] = {
      {"ctrl-d one", {CtrlD}, "h"},
      {"ctrl-d twice", {CtrlD, CtrlD}, "he"},
      {"ctrl-f all", {CtrlF}, "hello"},
      {"typed then ctrl-f", Keys("HE", {CtrlF}), "HEllo"},
      {"ctrl-d past the end", Keys("hello!", {CtrlD}), "hello!"},
      {"esc then ctrl-f", Keys("x", {KeyEsc, CtrlF}), "hello"},
  };
  for (const Case& c : cases) {
    StartScriptedConsole();
    ScriptAll(Join(Keys("hello"), {KeyEnter}));
    ScriptAll(c.Second);
    ScriptKeys({KeyEnter});
    ScratchText line;
    // The first read takes hello and makes it the previous line; only the second read's result is
    // checked.
    ReadFieldLine(line, 255);
    ReadFieldLine(line, 255);
    EXPECT_EQ(TextOf(line), c.Line) << c.Name;
  }
  // The previous line is the whole typed line, not the part kept by n.
  StartScriptedConsole();
  ScriptAll(Join(Keys("123456789"), {KeyEnter, CtrlF, KeyEnter}));
  ScratchText line;
  ReadFieldLine(line, 5);
  ReadFieldLine(line, 255);
  EXPECT_EQ(TextOf(line), "123456789");
}

TEST(ReadFieldLine, TakesAtMost126Characters) {
  StartScriptedConsole();
  ScriptAll(Keys(std::string(130, 'x')));
  ScriptKeys({KeyEnter});
  ScratchText line;
  ReadFieldLine(line, 255);
  // Four of the 130 keys are refused. The 126 accepted fill the 80 columns of row 1 and 46 of row
  // 2.
  EXPECT_EQ(line.Length, 126);
  // The 127th and later keys are not echoed: row 2 of the screen holds only 46 of them.
  EXPECT_EQ(ScreenText(2, 1, 47), std::string(46, 'x') + " ");
}

TEST(ReadFieldLine, EchoWrapsAndBackspaceErasesAcrossTheWrap) {
  StartScriptedConsole();
  SetWindow(6, 6, 78, 24);
  SetForeground(10);
  // Positions count from the window's corner, so this is screen column 75, row 7. The letters abcd
  // fill columns 75 to 78 and ef wraps to columns 6 and 7 of row 8; four backspaces leave ab, and
  // X lands in column 77.
  MoveCursor(70, 2);
  ScriptAll(
      Keys("abcdef", {KeyBackspace, KeyBackspace, KeyBackspace, KeyBackspace, 0x2D58, KeyEnter}));
  ScratchText line;
  ReadFieldLine(line, 5);
  EXPECT_EQ(TextOf(line), "abX");
  EXPECT_EQ(ScreenText(7, 75, 78), "abX ");
  EXPECT_EQ(ScreenText(8, 6, 8), "   ") << "the wrapped characters are erased";
  // ScreenAttr takes the column first, while ScreenText takes the row first.
  EXPECT_EQ(ScreenAttr(76, 7), 0x0A);
}

TEST(ReadFieldLine, EchoAtTheBottomScrollsTheWindowAndErasingStaysInIt) {
  StartScriptedConsole();
  SetWindow(6, 6, 78, 24);
  // This is screen column 77 in the window's bottom row, so only two characters fit before the
  // echo has to wrap and scroll.
  MoveCursor(72, 19);
  ScriptAll(Keys("abcd", {KeyEsc, KeyEnter}));
  ScratchText line;
  ReadFieldLine(line, 5);
  EXPECT_EQ(line.Length, 0);
  EXPECT_EQ(ScreenText(22, 77, 78), "  ") << "erased after the window scrolled up";
  EXPECT_EQ(ScreenText(23, 6, 7), "  ");
}

TEST(ReadFieldLine, BreakAbortOnEndsTheProgramOnCtrlC) {
  StartScriptedConsole();
  ScriptKeys({KeyCtrlC});
  ScratchText line;
  // The end of the program reaches the test as an exception, so FAIL runs only if the read returns
  // normally.
  try {
    ReadFieldLine(line, 5);
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.ExitCode, 255);
  }
  StartScriptedConsole();
  SetBreakAbort(false);
  // Enter is needed here, since an ignored Ctrl-C leaves the read waiting for more keys.
  ScriptKeys({KeyCtrlC, KeyEnter});
  ReadFieldLine(line, 5);
  EXPECT_EQ(line.Length, 0) << "with the abort off, Ctrl-C is ignored like other control keys";
}

}  // namespace
