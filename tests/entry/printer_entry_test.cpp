// The printer port entry through typed keys on the emulated console.

#include "entry/printer_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "form/label_form.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/scripted_host.h"

namespace {

// Screen rows of the printer line and of the two status lines.
constexpr int PrinterScreenRow = 14;
constexpr int StatusScreenRow = 22;
constexpr int SecondStatusScreenRow = 23;

const char* const OutOfRange = "Your input is out of RANGE.";
const char* const ChooseOne = "You must input either LPT1, LPT2, or LPT3.";

// A fresh form on an 80 by 25 screen.
class PrinterEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartScriptedForm(); }
};

// Runs the entry on the scripted keys; false when it was still asking when the keys ran out.
bool EntryEnds() {
  try {
    EnterPrinterName();
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

// The printer name as text.
std::string StoredName() {
  return std::string(reinterpret_cast<const char*>(LabelForm.PrinterName.Chars),
                     LabelForm.PrinterName.Length);
}

struct NameCase {
  std::string Typed;
  bool Ends;
  std::string Stored;  // PrinterName afterwards
  int16_t Index;       // PrinterIndex afterwards
};

// clang-format off
const NameCase NameCases[] = {
  // typed     ends    stored   index
  { "lpt2",    true,   "LPT2",  1 },
  { "LPT22",   true,   "LPT2",  1 },  // the name keeps its first four characters
  { "LPT1 ",   true,   "LPT1",  0 },
  { "lpt3lpt3", true,  "LPT3",  2 },
  { "Lpt3",    true,   "LPT3",  2 },
  { "LPT1",    true,   "LPT1",  0 },
  { "LPT4",    false,  "LPT4",  0 },
  { "prn",     false,  "PRN",   0 },
  { " LPT1",   false,  " LPT",  0 },
  { "LPT",     false,  "LPT",   0 },
  { "",        false,  "",      0 },
};
// clang-format on

TEST_F(PrinterEntryTest, AcceptsOnlyTheThreePortsAndAsksAgainWithBothLines) {
  for (const NameCase& row : NameCases) {
    SetUp();
    ScriptText(row.Typed + "\r");
    SCOPED_TRACE("typed '" + row.Typed + "'");
    EXPECT_EQ(EntryEnds(), row.Ends);
    EXPECT_EQ(StoredName(), row.Stored);
    EXPECT_EQ(LabelForm.PrinterIndex, row.Index);
    EXPECT_EQ(TrimmedRow(StatusScreenRow, 11), row.Ends ? "" : OutOfRange);
    EXPECT_EQ(TrimmedRow(SecondStatusScreenRow, 11), row.Ends ? "" : ChooseOne);
    if (row.Ends) {
      EXPECT_EQ(TrimmedRow(PrinterScreenRow, 6), "Assign printer to: [" + row.Stored + "]");
      EXPECT_FALSE(ConsoleCursorVisible());
    } else {
      EXPECT_EQ(ScreenAttr(11, SecondStatusScreenRow), LightMagenta);
      EXPECT_EQ(TrimmedRow(PrinterScreenRow, 6), "Assign printer to: [    ]");
      EXPECT_TRUE(ConsoleCursorVisible());
    }
  }
}

TEST_F(PrinterEntryTest, RightNameAfterWrongOnesClearsBothLines) {
  ScriptText("PRN\rlpt9\rlpt3\r");
  EXPECT_TRUE(EntryEnds());
  EXPECT_EQ(StoredName(), "LPT3");
  EXPECT_EQ(LabelForm.PrinterIndex, 2);
  EXPECT_EQ(TrimmedRow(StatusScreenRow, 11), "");
  EXPECT_EQ(TrimmedRow(SecondStatusScreenRow, 11), "");
  EXPECT_EQ(TrimmedRow(PrinterScreenRow, 6), "Assign printer to: [LPT3]");
}

TEST_F(PrinterEntryTest, RightNameLeavesAnotherActionsMessageAlone) {
  // The valid name clears the status line, and nothing of the two-line message ever appears.
  ShowStatus("Print not ready.");
  ScriptText("lpt2\r");
  EXPECT_TRUE(EntryEnds());
  EXPECT_EQ(TrimmedRow(StatusScreenRow, 11), "");
  EXPECT_EQ(TrimmedRow(SecondStatusScreenRow, 11), "");
}

TEST_F(PrinterEntryTest, NameTypedPastWindowEdgeIsRepairedWhenEntryEnds) {
  // 53 characters fit from column 21 of the 73-column window; the other 7 go on the row below.
  ScriptText(std::string(60, 'L') + "\r");
  EXPECT_FALSE(EntryEnds());
  EXPECT_EQ(TrimmedRow(PrinterScreenRow + 1, 6), "LLLLLLL");
  EXPECT_EQ(TrimmedRow(SecondStatusScreenRow, 11), ChooseOne);

  ScriptText("lpt3\r");
  EXPECT_TRUE(EntryEnds());
  EXPECT_EQ(TrimmedRow(PrinterScreenRow, 6), "Assign printer to: [LPT3]");
  EXPECT_EQ(TrimmedRow(PrinterScreenRow + 1, 6), "");
  EXPECT_EQ(TrimmedRow(PrinterScreenRow + 2, 6), "Test printer and align labels.");
}

TEST(UpperCaseTextTest, ChangesOnlySmallLettersAToZ) {
  ScratchText text = {};
  AssignText(text, "az`{AZ09 lpt\x82\xa0");
  UpperCaseText(text);
  EXPECT_TRUE(StringEquals(text, "AZ`{AZ09 LPT\x82\xa0"));
}

}  // namespace
