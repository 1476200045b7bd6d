// The printer checks before printing: what the BIOS reports decides the message and whether the
// job goes ahead.

#include "printing/printer_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/print_actions.h"
#include "form/label_form.h"
#include "labels/port_languages.h"
#include "printing/label_printing.h"
#include "screen/form_screen.h"
#include "support/printer_job.h"
#include "support/printer_status_double.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"

namespace {

constexpr int StatusScreenRow = 22;
constexpr int StatusScreenColumn = 11;
constexpr int MessageScreenRow = 6;

const std::string NoPrinter = "There are NO printer(s) installed!";
const std::string NotReady = "Print not ready.";
const std::string OutOfLabels = "Printer is out of labels.";
const std::string OutOfLabelsOrPapers = "Printer is out of labels or papers.";

// The status line's text without its trailing blanks.
std::string StatusText() {
  std::string text = ScreenText(StatusScreenRow, StatusScreenColumn, 78);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A form with an old message on the status line and a message line changed behind the screen's
// back, so that a redrawn form shows; LPT1 goes to a file that exists only once something printed.
class PrinterChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    setenv("STIKWELL_LPT1", Output.c_str(), 1);
    StartFreshForm();
  }
  void StartFreshForm() {
    ClearPrinterStatusOverride();
    std::filesystem::remove(Output);
    StartScriptedForm();
    ShowStatus("an old message");
    AssignText(LabelForm.MessageLine[0], "REDRAWN");
  }
  void TearDown() override {
    ClearPrinterStatusOverride();
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
    unsetenv("STIKWELL_LPT2");
    PortLanguageSettings text;
    text.Paper = ContinuousStockRow();
    SetPortLanguage(1, TextLanguage(), text);
  }
  bool Printed() const { return std::filesystem::exists(Output); }
  bool FormRedrawn() const { return ScreenText(MessageScreenRow, 26, 32) == "REDRAWN"; }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Output = Folder + "/labels.prn";
};

TEST_F(PrinterChecksTest, StatusDecidesMessageAndPrinting) {
  struct Case {
    uint16_t EquipmentWord;
    uint8_t Status;
    bool Sheet;  // the label sheet, else the test label
    const std::string& Message;
    bool Redrawn;
  };
  const std::string none;
  // clang-format off
  const Case cases[] = {
      // equipment  status  sheet  message               form redrawn
      { 0x0000,     0x90,   false, NoPrinter,            true  },  // no printer: no status is asked
      { 0x3FFF,     0x90,   true,  NoPrinter,            true  },  // only bits 14 and 15 count
      { 0x4000,     0x90,   false, none,                 false },  // not busy and selected: ready
      { 0xC000,     0x90,   true,  none,                 false },
      { 0x4000,     0xD0,   true,  none,                 false },  // acknowledge does not matter
      { 0x4000,     0xB0,   false, OutOfLabels,          false },  // paper out, as the caller says
      { 0x4000,     0xB0,   true,  OutOfLabelsOrPapers,  false },
      { 0x4000,     0x10,   true,  NotReady,             false },  // busy
      { 0x4000,     0x98,   false, NotReady,             false },  // I/O error
      { 0x4000,     0xB8,   true,  NotReady,             false },  // error and paper out: error first
      { 0x4000,     0x80,   true,  NotReady,             false },  // not selected
      { 0x4000,     0x00,   true,  NotReady,             false },  // nothing there
      { 0x4000,     0x08,   false, NotReady,             false },  // a printer that cannot be asked
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "equipment " << std::hex << c.EquipmentWord << " status "
                                    << int{c.Status} << (c.Sheet ? " sheet" : " test label"));
    StartFreshForm();
    OverridePrinterStatus(c.EquipmentWord, c.Status);
    int queriesBefore = PrinterStatusQueries();
    c.Sheet ? RunLabelsAction() : RunTestLabelAction();
    EXPECT_EQ(StatusText(), c.Message);
    EXPECT_EQ(Printed(), c.Message.empty());
    EXPECT_EQ(FormRedrawn(), c.Redrawn);
    // No printer is never asked; one is asked once, whatever it answers.
    EXPECT_EQ(PrinterStatusQueries(), queriesBefore + (c.EquipmentWord >> 14 == 0 ? 0 : 1));
  }
}

TEST_F(PrinterChecksTest, SecondPortIsJudgedByItsOwnStatusNotByThePrinterCount) {
  // One printer on LPT1; LPT2 passes the count and is then not ready, since it has no target.
  unsetenv("STIKWELL_LPT2");
  struct stat info {};
  if (stat("/dev/lp1", &info) == 0) GTEST_SKIP() << "this machine has /dev/lp1";
  AssignText(LabelForm.PrinterName, "LPT2");
  LabelForm.PrinterIndex = 1;
  EXPECT_GE(CountPrinters(), 1);
  EXPECT_EQ(CheckPrinter(OutOfLabels.c_str()).Result, PrinterCheckResult::NotReady);
  RunTestLabelAction();
  EXPECT_EQ(StatusText(), NotReady);
  AssignText(LabelForm.PrinterName, "LPT1");
  LabelForm.PrinterIndex = 0;
  EXPECT_EQ(CheckPrinter(OutOfLabels.c_str()).Result, PrinterCheckResult::Passed);
  RunTestLabelAction();
  EXPECT_EQ(StatusText(), "");
}

TEST_F(PrinterChecksTest, CheckTellsWhatItFoundAndTheFormShowsItsMessage) {
  struct Case {
    uint16_t EquipmentWord;
    uint8_t Status;
    PrinterCheckResult Result;
    const char* Message;
  };
  // clang-format off
  const Case cases[] = {
    // equipment  status  result                            message
    { 0x0000,     0x90,   PrinterCheckResult::NoPrinter,    "There are NO printer(s) installed!" },
    { 0x4000,     0x10,   PrinterCheckResult::NotReady,     "Print not ready." },
    { 0x4000,     0xB0,   PrinterCheckResult::OutOfPaper,   "Printer is out of labels." },
    { 0x4000,     0x90,   PrinterCheckResult::Passed,       nullptr },
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int{c.Status});
    StartFreshForm();
    OverridePrinterStatus(c.EquipmentWord, c.Status);
    PrinterCheck outcome = CheckPrinter(TestLabelOutOfPaper);
    EXPECT_EQ(outcome.Result, c.Result);
    EXPECT_STREQ(outcome.Message, c.Message);
    EXPECT_EQ(StatusText(), "an old message") << "a check alone shows nothing";
    RunTestLabelAction();
    EXPECT_EQ(StatusText(), c.Message != nullptr ? c.Message : "");
  }
}

// A sheet two labels across: the form's row of labels must fit it, blanks of the starting column
// included, before the printer is looked at; the test label is one label and always fits.
TEST_F(PrinterChecksTest, ARowWiderThanThePortsSheetIsRefusedOnTheStatusLine) {
  PortLanguageSettings settings;
  ASSERT_TRUE(ChooseStock("avery-l7163", settings.Paper));
  SetPortLanguage(1, *FindLabelLanguage("pdf"), settings);
  struct Case {
    int Columns;
    int Start;
    PrinterCheckResult Result;
  };
  const Case cases[] = {{2, 1, PrinterCheckResult::Passed},
                        {3, 1, PrinterCheckResult::TooWide},
                        {2, 2, PrinterCheckResult::TooWide},
                        {1, 2, PrinterCheckResult::Passed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Columns << " across from column " << c.Start);
    StartFreshForm();
    OverridePrinterStatus(0x4000, 0x90);
    LabelForm.ColumnCount = static_cast<int16_t>(c.Columns);
    LabelForm.StartColumn = static_cast<int16_t>(c.Start);
    EXPECT_EQ(CheckLabelsPrinter().Result, c.Result);
    if (c.Result != PrinterCheckResult::TooWide) continue;
    RunLabelsAction();
    EXPECT_EQ(StatusText(), "More labels across than the sheet holds.");
    EXPECT_FALSE(Printed());
  }
}

}  // namespace
