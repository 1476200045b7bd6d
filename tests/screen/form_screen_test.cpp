// The drawn form, cell by cell, and the rules of the screen procedures.

#include "screen/form_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "form/label_form.h"
#include "platform/bios.h"
#include "platform/text_console.h"
#include "support/console_probe.h"
#include "support/screen_fixture.h"
#include "support/scripted_host.h"

namespace {

// Starts the program on an 80x25 screen and stops at its first wait for a key.
void StartProgramToMenu(bool monochrome = false) {
  StartScriptedConsole(80, 25, monochrome);
  try {
    RunProgram();
  } catch (const ScriptEnded&) {
  }
}

TEST(FormScreen, StartScreenMatchesTheGoldenScreenCellByCell) {
  StartProgramToMenu();
  EXPECT_EQ(ScreenGlyphs(), ReadTestData("form_80x25.glyphs"));
  EXPECT_EQ(ScreenColours(), ReadTestData("form_80x25.colours"));
  EXPECT_FALSE(ConsoleCursorVisible());
  EXPECT_EQ(WindowLeft(), 6);
  EXPECT_EQ(WindowTop(), 6);
  EXPECT_EQ(WindowRight(), 78);
  EXPECT_EQ(WindowBottom(), 24);
}

TEST(FormScreen, ShowFormRepairsTheRowsThatALongTypedEntryRanOver) {
  // What key 9 echoes for a long name: 53 characters on the printer row, 73 on the empty row.
  StartProgramToMenu();
  const std::string golden = ScreenGlyphs();
  MoveCursor(21, 9);
  for (int i = 0; i < 126; ++i) PutChar('#');
  ShowForm();
  EXPECT_EQ(ScreenGlyphs(), golden);
  EXPECT_EQ(ScreenAttr(40, 15), 0x07);
}

TEST(FormScreen, ShowFormShowsLongAndShortValuesWithoutStrayCells) {
  StartProgramToMenu();
  AssignText(LabelForm.MessageLine[0], "1234567890123456789012345678901234");
  AssignText(LabelForm.MessageLine[1], "hello");
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 7;
  LabelForm.RowCount = 99999;
  AssignText(LabelForm.PrinterName, "LPT3");
  ShowForm();
  EXPECT_EQ(ScreenText(6, 6, 61), "Message line 1:    [1234567890123456789012345678901234] ");
  EXPECT_EQ(ScreenText(13, 6, 33), "Amount to print:   [99999]  ");
  LabelForm.RowCount = 12;
  AssignText(LabelForm.MessageLine[0], "ab");
  AssignText(LabelForm.PrinterName, "LPT1");
  ShowForm();
  EXPECT_EQ(ScreenText(6, 6, 61), "Message line 1:    [ab                                ] ");
  EXPECT_EQ(ScreenText(7, 26, 32), "hello  ");
  EXPECT_EQ(ScreenText(11, 6, 30), "Number of columns: [3]   ");
  EXPECT_EQ(ScreenText(12, 6, 30), "Starting column:   [7]   ");
  EXPECT_EQ(ScreenText(13, 6, 33), "Amount to print:   [12   ]  ");
  EXPECT_EQ(ScreenText(14, 6, 33), "Assign printer to: [LPT1]   ");
  EXPECT_EQ(ScreenAttr(26, 6), 0x0A);
  EXPECT_EQ(ScreenAttr(25, 6), 0x0B);
  EXPECT_EQ(ScreenAttr(60, 6), 0x0B);
  EXPECT_EQ(CurrentAttr(), 0x0B) << "ShowForm leaves the foreground light cyan";
}

TEST(FormScreen, ShowFormRepairsTextWrittenOverTheForm) {
  StartProgramToMenu();
  const std::string before = ScreenGlyphs();
  MoveCursor(1, 3);
  for (int i = 0; i < 300; ++i) PutChar('#');
  ShowForm();
  EXPECT_EQ(ScreenGlyphs(), before);
}

TEST(FormScreen, StatusLineMessagesStayUntilCleared) {
  StartProgramToMenu();
  ShowStatus("Print not ready.");
  EXPECT_EQ(ScreenText(22, 2, 30), "Status:  Print not ready.    ");
  EXPECT_EQ(ScreenAttr(11, 22), 0x0D);
  EXPECT_EQ(CurrentAttr(), 0x0D);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 18);
  ShowForm();
  EXPECT_EQ(ScreenText(22, 11, 26), "Print not ready.")
      << "redrawing the form leaves the status alone";
  ShowStatus("Use ONLY numeric characters.");
  ShowStatus("x");
  EXPECT_EQ(ScreenText(22, 11, 40), "x" + std::string(29, ' '));
  ClearStatus();
  EXPECT_EQ(ScreenText(22, 11, 78), std::string(68, ' '));
  EXPECT_EQ(ScreenText(22, 79, 80), " \xBA") << "the frame is outside the form window";
}

TEST(FormScreen, FramesThatDoNotFitAreNotDrawnAtAll) {
  struct Case {
    int Left, Top, Right, Bottom;
    bool Drawn;
  };
  const Case cases[] = {
      {1, 1, 80, 25, true}, {2, 2, 4, 4, true},    {1, 1, 81, 5, false}, {1, 1, 5, 26, false},
      {0, 1, 5, 5, false},  {1, 0, 5, 5, false},   {5, 1, 5, 5, false},  {1, 5, 5, 5, false},
      {6, 1, 5, 5, false},  {-3, -3, 5, 5, false}, {1, 24, 2, 25, true},
  };
  for (bool single : {false, true}) {
    for (const Case& c : cases) {
      StartScriptedConsole();
      SetBreakAbort(false);
      MoveCursor(40, 12);
      const int16_t left = static_cast<int16_t>(c.Left), top = static_cast<int16_t>(c.Top);
      const int16_t right = static_cast<int16_t>(c.Right), bottom = static_cast<int16_t>(c.Bottom);
      const uint32_t changes = ConsoleChangeCount();
      if (single) {
        DrawSingleBox(left, top, right, bottom);
      } else {
        DrawDoubleBox(left, top, right, bottom);
      }
      EXPECT_EQ(ConsoleChangeCount() != changes, c.Drawn)
          << (single ? "single " : "double ") << c.Left << "," << c.Top << "," << c.Right << ","
          << c.Bottom;
      if (c.Drawn && c.Bottom < 25) {
        EXPECT_EQ(CursorColumn(), 40) << "the cursor is put back";
        EXPECT_EQ(CursorRow(), 12);
      }
    }
  }
  StartScriptedConsole();
  DrawSingleBox(2, 2, 4, 4);
  EXPECT_EQ(ScreenText(2, 2, 4), "\xDA\xC4\xBF");
  EXPECT_EQ(ScreenText(3, 2, 4), "\xB3 \xB3");
  EXPECT_EQ(ScreenText(4, 2, 4), "\xC0\xC4\xD9");
}

TEST(FormScreen, CursorShapeFollowsTheVideoMode) {
  for (bool monochrome : {false, true}) {
    StartProgramToMenu(monochrome);
    EXPECT_EQ(BiosVideoMode(), monochrome ? 7 : 3);
    EXPECT_FALSE(ConsoleCursorVisible());
    SetCursorVisible(true);
    EXPECT_TRUE(ConsoleCursorVisible());
    SetCursorVisible(false);
    EXPECT_FALSE(ConsoleCursorVisible());
  }
}

}  // namespace
