// The bytes of the test label and the label sheet, printed by the real code to a real file.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "form/label_form.h"
#include "form/label_geometry.h"
#include "platform/program_exit.h"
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

// A row source over rows given as texts, every row written into the same label objects, as a
// list's rows are: a row can read as the one before through other pointers, and the same pointers
// can read differently. With Share, a position whose text is the one to its left is handed out
// as the same pointer.
struct RewrittenRows {
  struct Row {
    std::vector<Record> Labels;
    bool Share;
  };
  std::vector<Row> Rows;
  size_t Next = 0;
  LabelText Storage[MaxLabelColumns];
};

bool NextRewrittenRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<RewrittenRows*>(context);
  if (rows->Next == rows->Rows.size()) return false;
  const RewrittenRows::Row& row = rows->Rows[rows->Next++];
  for (size_t column = 0; column < row.Labels.size(); ++column) {
    if (row.Share && column > 0 && row.Labels[column] == row.Labels[column - 1]) {
      labels[column] = labels[column - 1];
      continue;
    }
    LabelText& label = rows->Storage[column];
    for (size_t n = 0; n < MessageLineCount; ++n)
      AssignText(label.Line[n], n < row.Labels[column].size() ? row.Labels[column][n].c_str() : "");
    labels[column] = &label;
  }
  return true;
}

TEST_F(LabelSheetTest, EachRowPrintsWhatItsLabelsReadNow) {
  LabelForm.ColumnCount = 3;
  LabelForm.StartColumn = 2;
  const Record a = {"Ada", "", "Line three"};
  const Record b = {"Bob", "", "Line three"};
  const Record aLast = {"Ada", "", "Line three", "", "changed last"};  // differs only in line 5
  const Record full = {FullLine()};
  RewrittenRows rows;
  rows.Rows = {
      {{a, a, a}, true},           // one label three times
      {{a, a, a}, true},           // the same again
      {{b, b, b}, true},           // the same pointers, another text
      {{b, a, a}, true},           // another arrangement of the positions
      {{b, a, a}, false},          // the same text through a pointer of its own each
      {{b, a, aLast}, false},      // one line of one position changed
      {{b, a, a}, false},          // and back
      {{a, {}, {}}, true},         // shorter lines than before
      {{full, full, full}, true},  // a full line in every position
  };
  // Runs of one row longer than a 64 KiB piece holds, broken by another text.
  for (const Record& label : {a, b, a}) {
    for (int n = 0; n < 150; ++n) rows.Rows.push_back({{label, label, label}, n % 2 == 0});
  }
  std::string expected;
  for (const RewrittenRows::Row& row : rows.Rows) expected += ModelRow(row.Labels, 2);
  PrintLabelSheet(NextRewrittenRow, &rows);
  EXPECT_EQ(Printed(), expected);
}

// The form's sheet as a row source that counts the rows it has handed to the printer.
struct CountedRows {
  FormRows Form;
  int Handed = 0;
};

bool NextCountedRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<CountedRows*>(context);
  if (!NextFormRow(&rows->Form, labels)) return false;
  ++rows->Handed;
  return true;
}

// The printer takes the sheet in pieces of up to 64 KiB: when a write fails, what arrived is the
// sheet up to the piece being written, and no more than that piece (and the rest of the row that
// filled it) of what was handed over is lost. The program stops handing rows over at the failure.
TEST_F(LabelSheetTest, FailedWriteLosesNoMoreThanThePieceBeingWritten) {
  constexpr size_t Piece = 65536;
  LabelForm.ColumnCount = 3;
  LabelForm.RowCount = 1000;  // 551 bytes a row, over eight pieces in all
  SetMessageLine(1, "Grace Hopper");
  SetMessageLine(4, "Arlington");
  const std::string row =
      ModelRow(std::vector<Record>(3, {"Grace Hopper", "", "", "Arlington"}), 1);
  const std::string sheet = ModelFormSheet({"Grace Hopper", "", "", "Arlington"}, 3, 1, 1000);
  struct Case {
    const char* Name;
    const char* Target;  // null: a file in the test's folder, under the size limit
    rlim_t SizeLimit;    // bytes the file may hold, or 0 for none
    int ExitCode;
  };
  const Case cases[] = {
      {"disk full", "/dev/full", 0, 159},
      {"file size limit inside the second piece", nullptr, 100000, 101},
      {"file size limit at the end of the third piece", nullptr, 3 * Piece, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path =
        c.Target != nullptr ? c.Target : Folder + "/cut" + std::to_string(c.SizeLimit);
    setenv("STIKWELL_LPT1", path.c_str(), 1);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* savedSignal = signal(SIGXFSZ, SIG_IGN);
    if (c.SizeLimit != 0) {
      rlimit limited = saved;
      limited.rlim_cur = c.SizeLimit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    CountedRows rows = {StartFormRows()};
    int exitCode = -1;
    try {
      PrintLabelSheet(NextCountedRow, &rows);
    } catch (const ProgramEnded& ended) {
      exitCode = ended.ExitCode;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    ForgetPrinterJob();
    EXPECT_EQ(exitCode, c.ExitCode);
    const std::string arrived = c.Target != nullptr ? "" : ReadFile(path);
    const size_t handed = static_cast<size_t>(rows.Handed) * row.size();
    EXPECT_EQ(arrived.size(), c.SizeLimit);
    EXPECT_TRUE(arrived == sheet.substr(0, arrived.size())) << "what arrived is the sheet's start";
    EXPECT_GE(handed, arrived.size());
    EXPECT_LE(handed - arrived.size(), Piece + row.size()) << "more than one piece was lost";
    EXPECT_LT(handed, sheet.size()) << "rows went on being handed over after the failure";
  }
}

}  // namespace
