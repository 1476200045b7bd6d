// The message lines through the menu keys 1 to 5 on the emulated console: edited in place inside
// their brackets, kept on Enter, dropped on Esc, and the form shown again afterwards.

#include "entry/message_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "form/label_form.h"
#include "form/label_geometry.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/console_probe.h"
#include "support/printer_job.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"

namespace {

// Screen column of the first cell inside the brackets, and of the closing "]".
constexpr int FirstCellColumn = 26;
constexpr int BracketColumn = 60;

// Screen row of message line n.
int LineScreenRow(int n) { return 5 + n; }

// Attributes: light green on blue while editing, light green or light cyan on black otherwise.
constexpr uint8_t EditingAttr = 0x1A;
constexpr uint8_t ValueAttr = 0x0A;
constexpr uint8_t LabelAttr = 0x0B;

// What the screen showed the moment the editor waited for a key after the script ran out.
struct EditorSnapshot {
  bool Taken = false;
  bool CursorVisible = false;
  int CursorColumn = 0;
  int CursorRow = 0;
  std::string Cells;       // the 34 cells inside the brackets
  uint8_t Attrs[34] = {};  // and their attributes
};

EditorSnapshot Snapshot;

// The key the probe answers with after taking its snapshot.
uint16_t ProbeAnswer = KeyEnter;

// Key source for the scripted host: notes the screen of line 1 and ends the edit.
uint16_t SnapshotLineOne() {
  Snapshot.Taken = true;
  Snapshot.CursorVisible = ConsoleCursorVisible();
  Snapshot.CursorColumn = ConsoleCursorScreenColumn();
  Snapshot.CursorRow = ConsoleCursorScreenRow();
  Snapshot.Cells = ScreenText(LineScreenRow(1), FirstCellColumn, BracketColumn - 1);
  for (int i = 0; i < 34; ++i)
    Snapshot.Attrs[i] = ScreenAttr(FirstCellColumn + i, LineScreenRow(1));
  SetScriptedKeySource(nullptr);
  return ProbeAnswer;
}

// A fresh form, as the program shows it before the first key.
class MessageEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScriptedForm();
    Snapshot = EditorSnapshot{};
    ProbeAnswer = KeyEnter;
  }
};

// Runs the menu loop on the scripted keys until they run out.
void RunMenuOnScript() {
  try {
    RunMenuLoop();
  } catch (const ScriptEnded&) {
  }
}

// The message line n as text.
std::string StoredLine(int n) {
  const MessageText& line = LabelForm.MessageLine[n - 1];
  return std::string(reinterpret_cast<const char*>(line.Chars), line.Length);
}

// The form line of message line n as drawn.
std::string FormLine(int n) { return ScreenText(LineScreenRow(n), 6, BracketColumn); }

// What ShowForm draws for message line n holding text.
std::string ExpectedFormLine(int n, const std::string& text) {
  std::string cells = text;
  cells.resize(34, ' ');
  return "Message line " + std::to_string(n) + ":    [" + cells + "]";
}

TEST_F(MessageEntryTest, KeyOneEditsLineOneInPlaceLightGreenOnBlue) {
  AssignText(LabelForm.MessageLine[0], "Old text");
  ShowForm();
  ScriptText("1New ");
  SetScriptedKeySource(SnapshotLineOne);
  RunMenuOnScript();

  ASSERT_TRUE(Snapshot.Taken);
  EXPECT_TRUE(Snapshot.CursorVisible);
  EXPECT_EQ(Snapshot.CursorRow, LineScreenRow(1));
  EXPECT_EQ(Snapshot.CursorColumn, FirstCellColumn + 4)
      << "typed at the first character, then moved on";
  EXPECT_EQ(Snapshot.Cells, "New Old text" + std::string(22, ' '));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Snapshot.Attrs[i], EditingAttr) << "cell " << i;
  for (int i = 12; i < 34; ++i) EXPECT_EQ(Snapshot.Attrs[i], LabelAttr) << "unwritten cell " << i;
  EXPECT_EQ(ScreenText(LineScreenRow(1), BracketColumn, BracketColumn), "]");

  EXPECT_EQ(StoredLine(1), "New Old text");
  EXPECT_EQ(FormLine(1), ExpectedFormLine(1, "New Old text"));
  for (int column = FirstCellColumn; column < BracketColumn; ++column) {
    EXPECT_EQ(ScreenAttr(column, LineScreenRow(1)),
              column < FirstCellColumn + 12 ? ValueAttr : LabelAttr);
  }
  EXPECT_FALSE(ConsoleCursorVisible());
  EXPECT_EQ(CurrentAttr() >> 4, Black);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(StoredLine(n), "") << "line " << n;
}

TEST_F(MessageEntryTest, CursorStartsOnTheFirstCharacterEveryTime) {
  ScriptText("1Hello\r");
  RunMenuOnScript();
  ASSERT_EQ(StoredLine(1), "Hello");

  // The previous edit ended past the end; the next one starts at the first character again.
  ScriptText("1");
  SetScriptedKeySource(SnapshotLineOne);
  RunMenuOnScript();
  EXPECT_EQ(Snapshot.CursorColumn, FirstCellColumn);
  EXPECT_EQ(Snapshot.CursorRow, LineScreenRow(1));

  ScriptText("1>\r");
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(1), ">Hello");
}

TEST_F(MessageEntryTest, EscShowsTheOldTextAgain) {
  AssignText(LabelForm.MessageLine[1], "Keep me");
  ShowForm();
  ScriptText("2");
  ScriptKeys({KeyEnd});
  ScriptText("abc");
  ScriptKeys({KeyHome, KeyDelete, KeyEsc});
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(2), "Keep me");
  EXPECT_EQ(FormLine(2), ExpectedFormLine(2, "Keep me"));
  EXPECT_FALSE(ConsoleCursorVisible());
}

TEST_F(MessageEntryTest, LineEditedToNothingIsStoredEmpty) {
  AssignText(LabelForm.MessageLine[2], "Going away");
  ShowForm();
  ScriptText("3\x05\r");  // Ctrl-E: everything from the first character on
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(3), "");
  EXPECT_EQ(FormLine(3), ExpectedFormLine(3, ""));
}

TEST_F(MessageEntryTest, NothingBeyondThirtyFourCharactersReachesTheLine) {
  const std::string typed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?";  // 38 characters
  ScriptText("4" + typed + "\r");
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(4), typed.substr(0, 34));
  EXPECT_EQ(FormLine(4), ExpectedFormLine(4, typed.substr(0, 34)));

  // Overwrite mode at the end of a full line takes nothing either.
  ScriptText("4");
  ScriptKeys({KeyInsert, KeyEnd});
  ScriptText("xyz\r");
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(4), typed.substr(0, 34));
}

TEST_F(MessageEntryTest, OnlyPrintableCharactersAreStored) {
  ScriptText("5a\tb\x01");
  ScriptKeys({0x0082, 0x00E9, 0x0E7F, KeyF1});
  ScriptText("c\r");
  RunMenuOnScript();
  EXPECT_EQ(StoredLine(5), "abc");
}

TEST_F(MessageEntryTest, EachKeyEditsItsOwnLine) {
  ScriptText("1one\r2two\r3three\r4four\r5five\r");
  RunMenuOnScript();
  const char* const expected[] = {"one", "two", "three", "four", "five"};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(StoredLine(n), expected[n - 1]);
    EXPECT_EQ(FormLine(n), ExpectedFormLine(n, expected[n - 1]));
  }
}

TEST_F(MessageEntryTest, PrintedLabelCarriesTheEditedLines) {
  char folder[] = "/tmp/stikwell-message-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/labels.prn";
  setenv("STIKWELL_LPT1", output.c_str(), 1);

  // Line 1 typed, line 2 typed then dropped with Esc, line 3 typed then edited to nothing,
  // line 5 typed past its limit; then P.
  std::string full;  // a whole label line of digits
  for (int i = 0; i < LabelLineWidth; ++i) full += static_cast<char>('0' + i % 10);
  ScriptText(
      "1Acme Labels\r2Dropped\x1b"
      "3Gone\r3\x05\r5" +
      full + "XYZ\rP");
  RunMenuOnScript();
  ForgetPrinterJob();
  unsetenv("STIKWELL_LPT1");

  std::ifstream file(output, std::ios::binary);
  std::ostringstream printed;
  printed << file.rdbuf();
  std::filesystem::remove_all(folder);
  EXPECT_EQ(printed.str(), ModelFormSheet({"Acme Labels", "", "", "", full}, 1, 1, 1));
}

}  // namespace
