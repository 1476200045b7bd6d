// Start-up, the screen-size check, the menu key table and the farewell.

#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "form/label_form.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "support/screen_fixture.h"
#include "support/scripted_host.h"
#include "version.h"

namespace {

// Runs the whole program with the scripted keys; returns its exit code, or -1 when it was still
// waiting for a key when the script ran out.
int RunScripted() {
  try {
    // The scripted host ends a run by exception: ProgramEnded carries the exit code, ScriptEnded
    // means the program asked for a key that the script did not have.
    RunProgram();
  } catch (const ProgramEnded& ended) {
    return ended.ExitCode;
  } catch (const ScriptEnded&) {
    return -1;
  }
  // Reached only if RunProgram returns normally; -2 differs from the -1, 0 and 1 that the tests
  // expect.
  return -2;
}

TEST(Program, TooSmallScreensAreRefusedWithTheirMessage) {
  struct Case {
    int Columns, Rows;
    const char* Message;
  };
  const std::string columns = "This program does not work in environments with 79 column or less";
  const std::string rows = "This program does not work in environments with 24 row or less";
  // 80x25 is the smallest size accepted. 40x10 fails both limits and expects the column message,
  // so the width must be checked first.
  const Case cases[] = {
      {79, 25, columns.c_str()}, {79, 60, columns.c_str()}, {40, 10, columns.c_str()},
      {80, 24, rows.c_str()},    {200, 24, rows.c_str()},   {80, 25, nullptr},
      {132, 43, nullptr},
  };
  for (const Case& c : cases) {
    StartScriptedConsole(c.Columns, c.Rows);
    int code = RunScripted();
    if (c.Message == nullptr) {
      EXPECT_EQ(code, -1) << c.Columns << "x" << c.Rows << " should reach the menu";
      continue;
    }
    EXPECT_EQ(code, 1) << c.Columns << "x" << c.Rows;
    std::string message = c.Message;
    // A message longer than the row is compared only as far as the row goes: at 40 columns, the
    // first 40 of its 65 characters.
    int width =
        static_cast<int>(message.size()) < c.Columns ? static_cast<int>(message.size()) : c.Columns;
    EXPECT_EQ(ScreenText(1, 1, width), message.substr(0, width)) << c.Columns << "x" << c.Rows;
    EXPECT_FALSE(ConsoleScreenPlaced()) << "nothing but the message is drawn";
  }
}

TEST(Program, KeysOutsideTheTableChangeNothing) {
  StartScriptedConsole();
  // With no keys scripted the run stops at the menu's first read, which leaves the untouched form
  // as the reference for the comparisons below.
  RunScripted();
  const std::string glyphs = ScreenGlyphs();
  const std::string colours = ScreenColours();
  // A key word holds the scan code in its high byte and the character in its low byte: 'a' |
  // 0x1E00 is 0x1E61.
  const uint16_t keys[] = {'0' | 0x0B00, 'a' | 0x1E00, 'x' | 0x2D00, 'Z' | 0x2C00, KeyEnter,
                           KeyEsc,       KeyTab,       KeyF1,        KeyUp,        KeyLeft,
                           KeyHome,      KeyEnd,       KeyBackspace, KeyCtrlC,     0x0000,
                           0x00E9,       ' ' | 0x3900, KeyInsert};
  for (uint16_t key : keys) {
    // A fresh console for each key keeps a change made by one key from showing up under the next.
    StartScriptedConsole();
    ScriptKeys({key});
    EXPECT_EQ(RunScripted(), -1) << std::hex << key;
    EXPECT_EQ(ScreenGlyphs(), glyphs) << std::hex << key;
    EXPECT_EQ(ScreenColours(), colours) << std::hex << key;
  }
}

TEST(Program, QuitKeysShowTheFarewellAndEndWithZero) {
  const uint16_t quitKeys[] = {'Q' | 0x1000, 'q' | 0x1000, KeyPageDown};
  const std::string thanks = "Thank You for using Stikwell " STIKWELL_VERSION ".";
  for (uint16_t key : quitKeys) {
    StartScriptedConsole();
    // The 'x' is there to be left over: a read after the farewell would consume it and bring the
    // count below to 0.
    ScriptKeys({key, 'x'});
    EXPECT_EQ(RunScripted(), 0) << std::hex << key;
    // One column more than the text is read, to prove that a blank follows it.
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(thanks.size()) + 1), thanks + " ");
    EXPECT_EQ(ScreenText(2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(ScreenText(25, 1, 80), std::string(80, ' ')) << "the whole screen is cleared";
    EXPECT_TRUE(ConsoleCursorVisible());
    EXPECT_EQ(ConsoleCursorScreenRow(), 3);
    EXPECT_EQ(ConsoleCursorScreenColumn(), 1);
    // 0x0B is black (0) in the background half and LightCyan (11) in the foreground half.
    EXPECT_EQ(ScreenAttr(1, 1), 0x0B) << "the farewell keeps the colours ShowForm left";
    EXPECT_EQ(ScriptedKeysLeft(), 1) << "no key is read after the farewell";
  }
}

}  // namespace
