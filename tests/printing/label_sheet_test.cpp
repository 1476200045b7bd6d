// The bytes of the test label and the label sheet, printed by the real code to a real file.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "form/label_form.h"
#include "form/label_geometry.h"
#include "printing/label_printing.h"
#include "screen/form_screen.h"
#include "support/printer_job.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"

namespace {

// A fresh form with LPT1 going to a new file in a folder of its own.
class LabelSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    setenv("STIKWELL_LPT1", Output.c_str(), 1);
    StartScriptedForm();
  }
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
  }
  std::string Printed() const { return ReadFile(Output); }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Output = Folder + "/labels.prn";
};

void SetMessageLine(int n, const std::string& text) {
  AssignText(LabelForm.MessageLine[n - 1], text.c_str());
}

// A line that fills a label line exactly: digits 1 to 0 over and over.
std::string FullLine() {
  std::string line;
  for (int i = 1; i <= LabelLineWidth; ++i) line += static_cast<char>('0' + i % 10);
  return line;
}

// The one test that spells the specified bytes out instead of taking them from the sheet model:
// a row two across from the second position, with a short line and a full one, and the test
// label. The model must give the same bytes.
TEST_F(LabelSheetTest, SheetAndTestLabelAreTheSpecifiedBytes) {
  LabelForm.ColumnCount = 2;
  LabelForm.StartColumn = 2;
  const std::string full = "1234567890123456789012345678901234";
  SetMessageLine(1, "ABC");
  SetMessageLine(5, full);
  PrintLabels();
  const std::string blankPosition(36, ' ');
  const std::string blankLine = std::string(108, ' ') + "\r\n";
  const std::string sheet = blankPosition + "ABC" + std::string(33, ' ') + "ABC" +
                            std::string(33, ' ') + "\r\n" + blankLine + blankLine + blankLine +
                            blankPosition + full + "  " + full + "  \n\r\n";
  ASSERT_EQ(sheet.size(), 551u);
  EXPECT_EQ(Printed(), sheet);
  EXPECT_EQ(ModelFormSheet({"ABC", "", "", "", full}, 2, 2, 1), sheet) << "the model";

  PrintTestLabel();
  const std::string x = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  const std::string testLabel = x + "\r\n" + x + "\r\n" + x + "\r\n" + x + "\r\n" + x + "\n\r\n";
  ASSERT_EQ(testLabel.size(), 181u);
  EXPECT_EQ(Printed(), sheet + testLabel);
  EXPECT_EQ(ModelTestLabel(), testLabel) << "the model";
}

TEST_F(LabelSheetTest, DefaultsPrintOneRowOfBlankLines) {
  PrintLabels();
  EXPECT_EQ(Printed(), ModelFormSheet({}, 1, 1, 1));
  EXPECT_EQ(ScreenText(22, 11, 78), std::string(68, ' ')) << "the status line stays empty";
}

TEST_F(LabelSheetTest, TestLabelIsOneLabelOfXAtTheLeftEdgeWhateverTheForm) {
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 2;
  LabelForm.RowCount = 7;
  SetMessageLine(1, "ABC");
  PrintTestLabel();
  EXPECT_EQ(Printed(), ModelTestLabel());
}

TEST_F(LabelSheetTest, ColumnsAreShiftedByTheStartColumnAndEveryRowIsTheSame) {
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 2;
  LabelForm.RowCount = 2;
  SetMessageLine(1, "ABC");
  SetMessageLine(3, FullLine());
  SetMessageLine(5, " x ");
  PrintLabels();
  EXPECT_EQ(Printed(), ModelFormSheet({"ABC", "", FullLine(), "", " x "}, 3, 2, 2));
}

TEST_F(LabelSheetTest, RowCountBeyondSixteenBitsPrintsEveryRow) {
  // 40000 read as a signed 16-bit count would be negative and print nothing.
  constexpr int32_t Rows = 40000;
  LabelForm.RowCount = Rows;
  LabelForm.ColumnCount = 2;
  const Record lines = {"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
  for (int n = 1; n <= 5; ++n) SetMessageLine(n, lines[n - 1]);
  PrintLabels();
  const std::string row = ModelRow({lines, lines}, 1);
  const std::string printed = Printed();
  ASSERT_EQ(printed.size(), row.size() * Rows);
  EXPECT_EQ(printed.substr(row.size() * (Rows / 2), row.size()), row) << "middle row";
  EXPECT_EQ(printed.substr(row.size() * (Rows - 1)), row) << "last row";
}

TEST_F(LabelSheetTest, JobsAppendToTheFileThroughTheMenuKeys) {
  // t and P from the menu: the test label, then the sheet after it, as they would follow on paper.
  ScriptText("tP");
  EXPECT_THROW(RunProgram(), ScriptEnded);
  EXPECT_EQ(Printed(), ModelTestLabel() + ModelFormSheet({}, 1, 1, 1));
  EXPECT_EQ(PrintJobsBegun(), 2);
  EXPECT_EQ(PrintJobsEnded(), 2);
}

}  // namespace
