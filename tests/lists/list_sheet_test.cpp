// The sheet of a list printed by the real code to a real file, against a model of the layout
// written here: records in reading order, copies in a row, partial last rows padded with blank
// labels; and lists that must not print at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "form/label_form.h"
#include "lists/label_list.h"
#include "support/printer_job.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"

namespace {

// The records as a text list, with CR LF line ends and extra blank lines between some.
std::string AsText(const std::vector<Record>& records) {
  std::string text;
  for (size_t i = 0; i < records.size(); ++i) {
    for (const std::string& line : records[i]) text += line + "\r\n";
    text += i % 2 == 0 ? "\r\n" : "  \r\n\r\n";
  }
  return text;
}

// The records as CSV, every field quoted with its quotes doubled, and a header row.
std::string AsCsv(const std::vector<Record>& records) {
  std::string text = "name,street,town\n";
  for (const Record& record : records) {
    for (size_t i = 0; i < record.size(); ++i) {
      if (i > 0) text += ',';
      text += '"';
      for (char c : record[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += '\n';
  }
  return text;
}

// A scripted form with LPT1 going to a file in a folder of its own.
class ListSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    setenv("STIKWELL_LPT1", Output.c_str(), 1);
    StartScriptedConsole();
  }
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
  }
  // Writes bytes to a list file named name and returns its path.
  std::string WriteList(const std::string& name, const std::string& bytes) const {
    const std::string path = Folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Prints the list at path with the form's columns and start.
  Outcome Print(const std::string& path, ListFormat format, int copies, bool header = false) {
    ListOptions options;
    options.Path = path;
    options.Format = format;
    options.Copies = copies;
    options.Header = header;
    return PrintLabelList(options).List;
  }
  std::string Printed() const { return ReadFile(Output); }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Output = Folder + "/labels.prn";
};

const std::vector<Record> Addresses = {
    {"ACME Ltd", "PO Box 12", "Queenstown 9300"},
    {"Jo \"Jay\" Bloggs", "1, The Street", "Ruritania"},
    {"1234567890123456789012345678901234", "2", "3", "4", "5"},
    {"   indented"},
    {"Last"},
};

// One layout: copies, columns across and the starting column.
struct Layout {
  int Copies;
  int Columns;
  int Start;
};

TEST_F(ListSheetTest, TextAndCsvSheetsMatchTheModel) {
  const Layout layouts[] = {
      {1, 1, 1},  // one label a row
      {1, 3, 1},  // last row of two records and a blank label
      {2, 3, 2},  // copies run on into the next row
      {3, 2, 8},  // columns + start = 10
      {1, 9, 1},  // one partial row
      {7, 4, 3},  // more copies than columns
  };
  const std::string text = WriteList("addresses.txt", AsText(Addresses));
  const std::string csv = WriteList("addresses.csv", AsCsv(Addresses));
  for (const Layout& layout : layouts) {
    LabelForm.ColumnCount = static_cast<int16_t>(layout.Columns);
    LabelForm.StartColumn = static_cast<int16_t>(layout.Start);
    const std::string expected = ModelSheet(Addresses, layout.Copies, layout.Columns, layout.Start);
    for (ListFormat format : {ListFormat::Text, ListFormat::Csv}) {
      unlink(Output.c_str());
      const bool isCsv = format == ListFormat::Csv;
      Outcome outcome = Print(isCsv ? csv : text, format, layout.Copies, isCsv);
      EXPECT_EQ(outcome.Status, 0);
      EXPECT_EQ(Printed(), expected) << (isCsv ? "csv" : "text") << " copies " << layout.Copies
                                     << " columns " << layout.Columns << " start " << layout.Start;
    }
  }
  EXPECT_EQ(PrintJobsBegun(), 12);
  EXPECT_EQ(PrintJobsEnded(), 12);
}

TEST_F(ListSheetTest, StandardInputFromAPipeIsSpooledAndPrinted) {
  LabelForm.ColumnCount = 3;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string list = AsText(Addresses);
  ASSERT_EQ(write(pipeEnds[1], list.data(), list.size()), static_cast<ssize_t>(list.size()));
  close(pipeEnds[1]);
  const int savedInput = dup(STDIN_FILENO);
  dup2(pipeEnds[0], STDIN_FILENO);
  close(pipeEnds[0]);
  Outcome outcome = Print("-", ListFormat::Text, 2);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(Printed(), ModelSheet(Addresses, 2, 3, 1));
}

TEST_F(ListSheetTest, ABadOrEmptyOrUnreadableListPrintsNothing) {
  struct Case {
    const char* Name;
    std::string Bytes;
    int Status;
    std::vector<std::string> Messages;  // after "FOLDER/list.txt"
  };
  std::string manyBad;
  for (int i = 0; i < 12; ++i) manyBad += "A\tB\n\n";
  std::vector<std::string> manyMessages;
  for (int i = 0; i < 10; ++i) {
    std::string message = ":";
    message += std::to_string(1 + 2 * i);
    manyMessages.push_back(message + ": control character 09h");
  }
  manyMessages.emplace_back(": too many errors; the rest is not checked");
  const Case cases[] = {
      {"bad record after good ones",
       "A\n\nB\n\n" + std::string(35, 'x') + "\n",
       65,
       {":5: line of 35 characters; a label line holds 34"}},
      {"two bad records",
       "A\n\n1\n2\n3\n4\n5\n6\n\nB\xFF\n",
       65,
       {":8: record of 6 lines; a label holds 5 (a template picks lines: a form line such as "
        "'{1} {2}')",
        ":10: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
        "given)"}},
      {"empty list", "\n  \n", 65, {": no records"}},
      {"ten messages at most", manyBad, 65, manyMessages},
  };
  for (const Case& row : cases) {
    std::ofstream(Output, std::ios::binary) << "OLD";
    const std::string path = WriteList("list.txt", row.Bytes);
    Outcome outcome = Print(path, ListFormat::Text, 1);
    EXPECT_EQ(outcome.Status, row.Status) << row.Name;
    std::vector<std::string> expected;
    for (const std::string& message : row.Messages) expected.push_back(path + message);
    EXPECT_EQ(outcome.Reasons, expected) << row.Name;
    EXPECT_EQ(Printed(), "OLD") << row.Name;
  }
  const std::string missing = Folder + "/missing.txt";
  Outcome outcome = Print(missing, ListFormat::Text, 1);
  EXPECT_EQ(outcome.Status, 66);
  EXPECT_EQ(outcome.Reasons, std::vector<std::string>{missing + ": No such file or directory"});
  outcome = Print(Folder, ListFormat::Text, 1);
  EXPECT_EQ(outcome.Status, 66);
  EXPECT_EQ(outcome.Reasons, std::vector<std::string>{Folder + ": Is a directory"});
  EXPECT_EQ(Printed(), "OLD");
  EXPECT_EQ(PrintJobsBegun(), 0);
}

// Labels beyond the spool's memory go to an unnamed file in TMPDIR; when none can be made there,
// the list is not printed.
TEST_F(ListSheetTest, LabelsBeyondTheSpoolsMemoryGoToATemporaryFile) {
  std::vector<Record> records;
  for (int i = 0; i < 20000; ++i) records.push_back({"Customer " + std::to_string(i), "Street"});
  const std::string path = WriteList("big.txt", AsText(records));
  LabelForm.ColumnCount = 2;
  EXPECT_EQ(Print(path, ListFormat::Text, 1).Status, 0);
  EXPECT_EQ(Printed(), ModelSheet(records, 1, 2, 1));
  std::ofstream(Output, std::ios::binary) << "OLD";
  setenv("TMPDIR", (Folder + "/missing").c_str(), 1);
  Outcome outcome = Print(path, ListFormat::Text, 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(outcome.Status, 66);
  EXPECT_EQ(outcome.Reasons,
            std::vector<std::string>{
                path + ": cannot keep the list's labels in a temporary file: No such file or "
                       "directory"});
  EXPECT_EQ(Printed(), "OLD");
  // A small list stays in memory and needs no file.
  unlink(Output.c_str());
  setenv("TMPDIR", (Folder + "/missing").c_str(), 1);
  outcome = Print(WriteList("small.txt", AsText(Addresses)), ListFormat::Text, 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(Printed(), ModelSheet(Addresses, 1, 2, 1));
}

TEST(ListFormatTest, CsvByTheFileName) {
  EXPECT_EQ(FormatForPath("a.csv"), ListFormat::Csv);
  EXPECT_EQ(FormatForPath("/x/Export.CSV"), ListFormat::Csv);
  EXPECT_EQ(FormatForPath(".csv"), ListFormat::Csv);
  EXPECT_EQ(FormatForPath("a.csv.txt"), ListFormat::Text);
  EXPECT_EQ(FormatForPath("Export.TSV"), ListFormat::Csv);
  EXPECT_EQ(FormatForPath("csv"), ListFormat::Text);
  EXPECT_EQ(FormatForPath("-"), ListFormat::Text);
  EXPECT_EQ(ListName("-"), "(standard input)");
}

}  // namespace
