// The printer device gathers the pieces of a job and writes them in large chunks: few system
// calls for a whole sheet, everything written out before a status query, at the close and at the
// program's end, and never more than an exact prefix of the sheet after a failure.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

#include "form/label_form.h"
#include "platform/program_exit.h"
#include "printing/label_printing.h"
#include "support/printer_job.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"
#include "transport/bios_printer.h"
#include "transport/printer_device.h"

namespace {

// Write calls this process has made so far, from /proc/self/io.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") return value;
  }
  return -1;
}

// The form's label in these tests.
const Record Label = {"Grace Hopper", "", "", "Arlington"};

// A form on the screen, a folder of its own, and LPT1 set by each test.
class PrinterBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    StartScriptedForm();
    AssignText(LabelForm.MessageLine[0], Label[0].c_str());
    AssignText(LabelForm.MessageLine[3], Label[3].c_str());
    LabelForm.ColumnCount = 3;
  }
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
  }
  void SetTarget(const std::string& value) { setenv("STIKWELL_LPT1", value.c_str(), 1); }
  // Opens LPT1 and hands it text.
  void OpenAndWrite(const std::string& text) {
    PortText port;
    AssignText(port, "LPT1");
    ASSERT_EQ(OpenPrinterDevice(port).Number, 0);
    ASSERT_EQ(WritePrinterDevice(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()))
                  .Number,
              0);
  }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
};

TEST_F(PrinterBufferTest, SheetGoesOutInLargeChunksAndWhole) {
  LabelForm.RowCount = 2000;  // over a megabyte in tens of thousands of pieces
  const std::string path = Folder + "/sheet.prn";
  SetTarget(path);
  long before = WriteCalls();
  ASSERT_GE(before, 0) << "/proc/self/io is not readable";
  PrintLabels();
  long calls = WriteCalls() - before;
  const std::string sheet = ReadFile(path);
  ASSERT_TRUE(sheet == ModelFormSheet(Label, 3, 1, 2000)) << "the sheet differs";
  // A chunk per 64 KiB, where a write per piece would be tens of thousands; the slack is for
  // writes of the test process's own runtime (a sanitizer's, say).
  const long chunks = static_cast<long>((sheet.size() + 65535) / 65536);
  EXPECT_LE(calls, 2 * chunks) << "about one write per 64 KiB";
}

// Pieces large and small, with something held or nothing: a large piece that finds nothing held
// is written from where it is, the rest gathered; either way the target gets every byte in order,
// in about a write per half chunk at most.
TEST_F(PrinterBufferTest, PiecesOfEverySizeArriveWholeAndInOrder) {
  struct Case {
    const char* Name;
    std::vector<int> Pieces;
  };
  const Case cases[] = {
      {"a large piece with nothing held", {40000, 40000, 100}},
      {"a piece of several chunks", {200000}},
      {"a large piece after a small one", {100, 40000, 40000, 65536}},
      {"a chunk filled exactly, then a large piece", {65536 - 40000, 40000, 32768, 7}},
      {"small pieces only", std::vector<int>(20, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Folder + "/pieces" + std::to_string(&c - cases) + ".prn";
    SetTarget(path);
    PortText port;
    AssignText(port, "LPT1");
    ASSERT_EQ(OpenPrinterDevice(port).Number, 0);
    std::string handed;
    const long before = WriteCalls();
    for (int size : c.Pieces) {
      std::string piece;
      for (int i = 0; i < size; ++i) piece += static_cast<char>('a' + (handed.size() + i) % 23);
      ASSERT_EQ(
          WritePrinterDevice(reinterpret_cast<const unsigned char*>(piece.data()), size).Number, 0);
      handed += piece;
    }
    ASSERT_EQ(ClosePrinterDevice().Number, 0);
    // The slack is for writes of the test process's own runtime (a sanitizer's, say).
    EXPECT_LE(WriteCalls() - before, static_cast<long>(handed.size() / 32768 + 4));
    EXPECT_TRUE(ReadFile(path) == handed) << "the bytes differ from what was handed over";
  }
}

TEST_F(PrinterBufferTest, HeldBytesGoOutBeforeAStatusQueryAndAtTheEnd) {
  const std::string path = Folder + "/held.prn";
  SetTarget(path);
  OpenAndWrite("first piece\r\n");
  EXPECT_EQ(ReadFile(path), "") << "a small piece is held";
  EXPECT_EQ(BiosPrinterStatus(0), 0x90);
  EXPECT_EQ(ReadFile(path), "first piece\r\n") << "written out before the status is read";
  ASSERT_EQ(WritePrinterDevice(reinterpret_cast<const unsigned char*>("last"), 4).Number, 0);
  int exitCode = -1;
  try {
    EndProgram(0);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.ExitCode;
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ReadFile(path), "first piece\r\nlast") << "written out before the program ends";
}

TEST_F(PrinterBufferTest, FailureWhileWritingOutIsKeptAndReported) {
  SetTarget("/dev/full");
  OpenAndWrite("held");
  EXPECT_EQ(BiosPrinterStatus(0), PrinterIoError) << "the status query met the failure";
  EXPECT_EQ(WritePrinterDevice(reinterpret_cast<const unsigned char*>("more"), 4).Number, 159);
  EXPECT_EQ(ClosePrinterDevice().Number, 159) << "a failure is never lost before the close";
  ForgetPrinterJob();

  OpenAndWrite("held");
  int exitCode = -1;
  try {
    EndProgram(0);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.ExitCode;
  }
  EXPECT_EQ(exitCode, 159) << "a failure at the end is not an ending in success";
  EXPECT_EQ(LastReportLine(), "Runtime error 159 at EndProgram.");
}

TEST_F(PrinterBufferTest, FileSizeLimitLeavesAnExactPrefixOfTheSheet) {
  LabelForm.RowCount = 200;
  SetTarget(Folder + "/whole.prn");
  PrintLabels();
  const std::string sheet = ReadFile(Folder + "/whole.prn");
  ASSERT_TRUE(sheet == ModelFormSheet(Label, 3, 1, 200)) << "the sheet differs";

  // The limit falls inside the second chunk: its first part is written, the rest fails.
  constexpr rlim_t Limit = 100000;
  ASSERT_GT(sheet.size(), Limit) << "the sheet must reach past the limit";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = Limit;
  auto* savedSignal = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  SetTarget(Folder + "/cut.prn");
  int exitCode = -1;
  try {
    PrintLabels();
  } catch (const ProgramEnded& ended) {
    exitCode = ended.ExitCode;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);
  EXPECT_EQ(exitCode, 101);
  EXPECT_EQ(LastReportLine(), "Runtime error 101 at PrintLabels.");
  EXPECT_EQ(ReadFile(Folder + "/cut.prn"), sheet.substr(0, Limit));
}

}  // namespace
