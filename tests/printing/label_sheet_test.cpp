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
#include "printing/label_printing.h"
#include "screen/form_screen.h"
#include "support/printer_job.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"

namespace {

const std::string LineEnd = "\r\n";
const std::string RowEnd = "\n\r\n";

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

void SetMessageLine(int n, const char* text) { AssignText(LabelForm.MessageLine[n - 1], text); }

// Print line n (1..5) of a label row as it must come out, line end included.
std::string ExpectedLine(int n, int blanks, int copies, const std::string& text) {
  std::string line(static_cast<size_t>(36 * blanks), ' ');
  for (int i = 0; i < copies; ++i) line += text + std::string(36 - text.size(), ' ');
  return line + (n < 5 ? LineEnd : RowEnd);
}

TEST_F(LabelSheetTest, DefaultsPrintOneRowOfBlankLines) {
  PrintLabels();
  const std::string blanks(36, ' ');
  EXPECT_EQ(Printed(), blanks + LineEnd + blanks + LineEnd + blanks + LineEnd + blanks + LineEnd +
                           blanks + RowEnd);
  EXPECT_EQ(Printed().size(), 191u);
  EXPECT_EQ(ScreenText(22, 11, 78), std::string(68, ' ')) << "the status line stays empty";
}

TEST_F(LabelSheetTest, TestLabelIsOneLabelOfXAtTheLeftEdgeWhateverTheForm) {
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 2;
  LabelForm.RowCount = 7;
  SetMessageLine(1, "ABC");
  PrintTestLabel();
  const std::string x(34, 'X');
  EXPECT_EQ(Printed(), x + LineEnd + x + LineEnd + x + LineEnd + x + LineEnd + x + RowEnd);
  EXPECT_EQ(Printed().size(), 181u);
}

TEST_F(LabelSheetTest, ColumnsAreShiftedByTheStartColumnAndEveryRowIsTheSame) {
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 2;
  LabelForm.RowCount = 2;
  SetMessageLine(1, "ABC");
  SetMessageLine(3, "1234567890123456789012345678901234");  // exactly 34 characters
  SetMessageLine(5, " x ");
  PrintLabels();
  std::string row = ExpectedLine(1, 1, 3, "ABC") + ExpectedLine(2, 1, 3, "") +
                    ExpectedLine(3, 1, 3, "1234567890123456789012345678901234") +
                    ExpectedLine(4, 1, 3, "") + ExpectedLine(5, 1, 3, " x ");
  EXPECT_EQ(ExpectedLine(1, 1, 3, "ABC").size(), 144u + 2u);
  EXPECT_EQ(Printed(), row + row);
  EXPECT_NE(Printed().find("1234567890123456789012345678901234  1234"), std::string::npos)
      << "a full line is followed directly by the two gap blanks";
}

TEST_F(LabelSheetTest, RowCountBeyondSixteenBitsPrintsEveryRow) {
  // 40000 read as a signed 16-bit count would be negative and print nothing.
  constexpr int32_t Rows = 40000;
  LabelForm.RowCount = Rows;
  LabelForm.ColumnCount = 2;
  const char* lines[] = {"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
  for (int n = 1; n <= 5; ++n) SetMessageLine(n, lines[n - 1]);
  PrintLabels();
  std::string row;
  for (int n = 1; n <= 5; ++n) row += ExpectedLine(n, 0, 2, lines[n - 1]);
  const std::string printed = Printed();
  ASSERT_EQ(printed.size(), row.size() * Rows);
  EXPECT_EQ(printed.substr(row.size() * (Rows / 2), row.size()), row) << "middle row";
  EXPECT_EQ(printed.substr(row.size() * (Rows - 1)), row) << "last row";
}

TEST_F(LabelSheetTest, JobsAppendToTheFileThroughTheMenuKeys) {
  // t and P from the menu: the test label, then the sheet after it, as they would follow on paper.
  ScriptText("tP");
  EXPECT_THROW(RunProgram(), ScriptEnded);
  const std::string x(34, 'X');
  const std::string blanks(36, ' ');
  const std::string testLabel = x + LineEnd + x + LineEnd + x + LineEnd + x + LineEnd + x + RowEnd;
  const std::string sheet =
      blanks + LineEnd + blanks + LineEnd + blanks + LineEnd + blanks + LineEnd + blanks + RowEnd;
  EXPECT_EQ(Printed(), testLabel + sheet);
  EXPECT_EQ(PrintJobsBegun(), 2);
  EXPECT_EQ(PrintJobsEnded(), 2);
}

}  // namespace
