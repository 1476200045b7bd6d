// The console's window, cursor, wrapping, scrolling, clearing and number output.

#include "platform/text_console.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/console_probe.h"
#include "support/scripted_host.h"

namespace {

// Fills the whole screen with a known pattern so that untouched cells can be recognised.
void FillScreenWithDots() {
  SetWindow(1, 1, ConsoleColumns(), ConsoleRows());
  SetForeground(7);
  // One row short of the screen: a dot in the last cell would move the cursor on and scroll. On 80
  // by 25 that is 1920 dots, rows 1 to 24, and row 25 stays as it was.
  for (int i = 0; i < ConsoleColumns() * (ConsoleRows() - 1); ++i) PutChar('.');
}

TEST(TextConsole, MoveCursorOutsideTheWindowChangesNothing) {
  struct Case {
    int Column;
    int Row;
  };
  // Window of 10 columns by 5 rows at screen (11, 6).
  const Case outside[] = {{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-1, -1}, {11, 6}, {100, 3}};
  // Columns 1 to 10 and rows 1 to 5 are valid, so 11 and 6 are the first values past the edges.
  // The pair (11, 6) is also the window's own corner on the screen, which must not be taken for a
  // window position.
  StartScriptedConsole();
  SetWindow(11, 6, 20, 10);
  MoveCursor(4, 3);
  for (const Case& c : outside) {
    MoveCursor(c.Column, c.Row);
    EXPECT_EQ(CursorColumn(), 4) << "MoveCursor(" << c.Column << ", " << c.Row << ")";
    EXPECT_EQ(CursorRow(), 3) << "MoveCursor(" << c.Column << ", " << c.Row << ")";
  }
  // The last valid cell: 11 + 10 - 1 is screen column 20 and 6 + 5 - 1 is screen row 10.
  MoveCursor(10, 5);
  EXPECT_EQ(ConsoleCursorScreenColumn(), 20);
  EXPECT_EQ(ConsoleCursorScreenRow(), 10);
}

TEST(TextConsole, InvalidSetWindowChangesNothing) {
  struct Case {
    int Left, Top, Right, Bottom;
  };
  // A zero edge, edges in the wrong order, one edge past 80 by 25, and windows wholly off the
  // screen.
  const Case invalid[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {5, 1, 4, 10},  {1, 5, 10, 4},
                          {1, 1, 81, 25}, {1, 1, 80, 26}, {81, 1, 81, 1}, {1, 26, 1, 26}};
  StartScriptedConsole();
  SetWindow(3, 4, 30, 20);
  // The cursor moves after SetWindow, since a valid SetWindow sends it home. Position (2, 2)
  // therefore shows that a refused call did not do so either.
  MoveCursor(2, 2);
  for (const Case& c : invalid) {
    SetWindow(c.Left, c.Top, c.Right, c.Bottom);
    EXPECT_EQ(WindowLeft(), 3) << c.Left << "," << c.Top << "," << c.Right << "," << c.Bottom;
    EXPECT_EQ(WindowTop(), 4);
    EXPECT_EQ(WindowRight(), 30);
    EXPECT_EQ(WindowBottom(), 20);
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 2);
  }
  SetWindow(80, 25, 80, 25);  // a one-cell window at the corner is valid
  EXPECT_EQ(WindowLeft(), 80);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST(TextConsole, TextWrapsAtTheWindowEdgeAndScrollsTheWindowAlone) {
  StartScriptedConsole();
  FillScreenWithDots();
  SetWindow(11, 6, 15, 8);  // 5 columns, 3 rows
  SetForeground(14);
  SetBackground(1);
  PutText("abcdefghijklmnopq");  // 17 characters: three rows and two more, so one scroll
  // ScreenText takes the row, then the first and last column. Columns 10 and 16 lie just outside
  // the window, so their dots show that the scroll, which dropped "abcde", moved nothing beside
  // it.
  EXPECT_EQ(ScreenText(6, 10, 16), ".fghij.");
  EXPECT_EQ(ScreenText(7, 10, 16), ".klmno.");
  EXPECT_EQ(ScreenText(8, 10, 16), ".pq   .");
  EXPECT_EQ(ScreenText(5, 10, 16), ".......");
  EXPECT_EQ(ScreenText(9, 10, 16), ".......");
  // ScreenAttr takes the column first. Background 1 is the high digit and foreground 14 the low
  // one, 1Eh; column 13 is the first cell after "pq".
  EXPECT_EQ(ScreenAttr(13, 8), 0x1E) << "the new bottom row is blank in the current colours";
  EXPECT_EQ(ScreenAttr(10, 8), 0x07);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 3);
  // A character in the rightmost column moves the cursor on at once.
  MoveCursor(5, 1);
  PutChar('Z');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
}

TEST(TextConsole, NewLineFromTheBottomRowScrollsAndControlCodesAct) {
  StartScriptedConsole();
  FillScreenWithDots();
  SetWindow(1, 2, 80, 3);
  PutText("one");
  NewLine();
  PutText("two");
  NewLine();
  // The dot after "two" shows that NewLine leaves the rest of the row it comes from alone.
  EXPECT_EQ(ScreenText(2, 1, 4), "two.") << "the row below moved up whole";
  EXPECT_EQ(ScreenText(3, 1, 4), "    ");
  EXPECT_EQ(ScreenText(1, 1, 4), "....");
  // The backspace puts c over b, and the carriage return puts d over a, leaving "dc" with the
  // cursor in column 2.
  PutText("ab\bc\rd");
  EXPECT_EQ(ScreenText(3, 1, 3), "dc ");
  PutChar(0x07);
  EXPECT_EQ(ConsoleBellCount(), 1u);
  PutChar(0x01);  // other control codes are glyphs
  // The glyph lands in column 2, right after the d, so the bell before it did not move the cursor.
  EXPECT_EQ(ScreenCellAt(2, 3).Char, 0x01);
}

TEST(TextConsole, ClearToLineEndAndClearWindowUseTheCurrentColours) {
  StartScriptedConsole();
  FillScreenWithDots();
  SetWindow(5, 5, 14, 7);
  MoveCursor(4, 2);
  SetBackground(1);
  SetForeground(10);
  ClearToLineEnd();
  // Window column 4 is screen column 8, so columns 8 to 14 go blank, seven cells. The dots in 4 to
  // 7 and in 15 stay.
  EXPECT_EQ(ScreenText(6, 4, 15), "....       .");
  EXPECT_EQ(ScreenAttr(8, 6), 0x1A);
  EXPECT_EQ(ScreenAttr(7, 6), 0x07);
  EXPECT_EQ(CursorColumn(), 4) << "the cursor stays";
  SetBackground(0);
  ClearWindow();
  EXPECT_EQ(ScreenText(5, 4, 15), ".          .");
  EXPECT_EQ(ScreenText(7, 4, 15), ".          .");
  // The background went from 1 to 0 between the two clears, so 0Ah rather than 1Ah shows that the
  // colours are read at the time of the call.
  EXPECT_EQ(ScreenAttr(5, 5), 0x0A);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST(TextConsole, PutNumberWritesPlainDecimal) {
  struct Case {
    int32_t Value;
    const char* Text;
  };
  // INT32_MIN is the edge case: its positive counterpart does not fit in 32 bits, so changing the
  // sign first would overflow.
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {-1, "-1"},
                        {99999, "99999"},
                        {-32768, "-32768"},
                        {INT32_MAX, "2147483647"},
                        {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    StartScriptedConsole();
    MoveCursor(1, 1);
    PutNumber(c.Value);
    std::string expected = c.Text;
    // One column more than the text is read, so a stray character after the number would show.
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(expected.size()) + 1), expected + " ") << c.Value;
  }
}

TEST(TextConsole, ReadMenuKeyGivesZeroThenTheScanCode) {
  StartScriptedConsole();
  // The high byte is the scan code and the low byte the character. 5000h has character 0, so it
  // takes two reads, 0 and then 50h; 1E61h gives just 61h. Three keys thus serve four reads.
  ScriptKeys({0x5000, 0x1E61, 0x2E03});  // Down arrow, 'a', Ctrl-C
  SetBreakAbort(false);
  EXPECT_EQ(ReadMenuKey(), 0);
  EXPECT_EQ(ReadMenuKey(), 0x50);
  EXPECT_EQ(ReadMenuKey(), 'a');
  EXPECT_EQ(ReadMenuKey(), 3) << "with the break abort off, Ctrl-C is a character";
  EXPECT_EQ(ScreenText(1, 1, 3), "   ") << "nothing is echoed";
}

}  // namespace
