// Printer faults made by the operating system, met by the real printing code: each ends the
// program with its DOS number in the report, and what was handed over before stays delivered.

#include "transport/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/print_actions.h"
#include "form/label_form.h"
#include "printing/label_printing.h"
#include "screen/form_screen.h"
#include "support/printer_job.h"
#include "support/printer_status_double.h"
#include "support/scratch_folder.h"
#include "support/scripted_host.h"
#include "support/silent_server.h"

namespace {

// How a print action ended: the exit code it ended the program with (-1: it returned) and the
// report line.
struct ActionEnd {
  int ExitCode = -1;
  std::string Report;
};

ActionEnd RunAction(void (*action)()) {
  ActionEnd end;
  try {
    action();
  } catch (const ProgramEnded& ended) {
    end.ExitCode = ended.ExitCode;
    end.Report = LastReportLine();
  }
  ForgetPrinterJob();
  return end;
}

// A form on the screen and a folder of its own; LPT1 is set by each test.
class PrinterDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Folder.empty());
    StartScriptedForm();
  }
  void TearDown() override {
    ForgetPrinterJob();
    unsetenv("STIKWELL_LPT1");
  }
  void SetTarget(const std::string& value) { setenv("STIKWELL_LPT1", value.c_str(), 1); }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
};

TEST_F(PrinterDeviceTest, FaultsEndTheProgramWithTheirDosNumber) {
  struct Case {
    std::string Target;
    bool Sheet;  // the label sheet, else the test label
    int Number;
    const char* Fault;
  };
  ASSERT_EQ(mkfifo((Folder + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Folder + "/sub");
  const Case cases[] = {
      {"/dev/full", true, 159, "device full: printer out of paper"},
      {Folder + "/fifo", false, 152, "FIFO without a reader: not ready"},
      {Folder + "/missing/labels.prn", true, 3, "missing folder: path not found"},
      {Folder + "/sub", false, 5, "folder: access denied"},
      {Folder + "/" + std::string(300, 'n'), true, 3, "name too long: path not found"},
      {"|cat >/dev/null; exit 3", true, 160,
       "command fails after reading: write fault at the close"},
      {"|exit 1", false, 160, "command fails without reading: write fault"},
      {"/dev/usb/stikwell-unplugged", true, 2, "printer node missing: file not found"},
      {"//dev/stikwell-unplugged", true, 2, "device folder spelled //dev: file not found"},
      {"/tmp/../dev/stikwell-unplugged", false, 2, "device folder through ..: file not found"},
      {Folder + "/to-device", true, 2, "link to a missing node: file not found"},
  };
  ASSERT_EQ(symlink("/dev/stikwell-unplugged", (Folder + "/to-device").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fault);
    StartScriptedForm();
    SetTarget(c.Target);
    ActionEnd end = RunAction(c.Sheet ? RunLabelsAction : RunTestLabelAction);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at %s.", c.Number,
                  c.Sheet ? "PrintLabels" : "PrintTestLabel");
    EXPECT_EQ(end.ExitCode, c.Number);
    EXPECT_EQ(end.Report, expected);
    EXPECT_EQ(ScreenText(6, 6, 25), "Message line 1:    [") << "the form stays on the screen";
    EXPECT_EQ(PrintJobsBegun(), PrintJobsEnded())
        << "the printer watch is stopped before the report";
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/usb/stikwell-unplugged")) << "no file in /dev";
  EXPECT_FALSE(std::filesystem::exists("/dev/stikwell-unplugged")) << "no file in /dev";
}

// Folders that hold files print as files, judged on where the path leads: /dev/shm (a file
// system of its own below /dev), a folder reached through a link, and a link to a file not yet
// made, which the job creates.
TEST_F(PrinterDeviceTest, FilesPrintWhereverTheirPathLeads) {
  const std::string shm = "/dev/shm/stikwell-test-" + std::to_string(getpid()) + ".prn";
  std::filesystem::create_directory(Folder + "/real");
  ASSERT_EQ(symlink((Folder + "/real").c_str(), (Folder + "/linked").c_str()), 0);
  ASSERT_EQ(symlink((Folder + "/real/new.prn").c_str(), (Folder + "/to-new").c_str()), 0);
  const struct {
    std::string Target, Written;
  } cases[] = {
      {shm, shm},
      {Folder + "/linked/labels.prn", Folder + "/real/labels.prn"},
      {Folder + "/to-new", Folder + "/real/new.prn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    StartScriptedForm();
    SetTarget(c.Target);
    ActionEnd end = RunAction(RunTestLabelAction);
    EXPECT_EQ(end.ExitCode, -1) << end.Report;
    EXPECT_FALSE(ReadFile(c.Written).empty()) << "nothing printed to " << c.Written;
  }
  std::filesystem::remove(shm);
}

TEST_F(PrinterDeviceTest, PrintServerThatCannotBeReachedWhenOpenedIsNotReady) {
  // A server that takes the connection and never answers, and a port where nothing listens.
  const SilentServer silent;
  ASSERT_FALSE(silent.Address.empty());
  struct Case {
    std::string Target;
    int Number;
  };
  const Case cases[] = {
      {"ipp://127.0.0.1:1/printers/labels", 152},
      {"ipp://" + silent.Address + "/printers/labels", 152},
      {"ipp://", 160},  // names no printer
  };
  // The checks would stop at "Print not ready."; the server goes away between check and open.
  OverridePrinterStatus(0x4000, 0x90);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    StartScriptedForm();
    SetTarget(c.Target);
    ActionEnd end = RunAction(RunTestLabelAction);
    EXPECT_EQ(end.ExitCode, c.Number);
    EXPECT_EQ(PrintJobsBegun(), PrintJobsEnded());
  }
  ClearPrinterStatusOverride();
}

TEST_F(PrinterDeviceTest, CreatedFileTakesTheUmask) {
  const std::string path = Folder + "/labels.prn";
  SetTarget(path);
  mode_t saved = umask(027);
  ActionEnd end = RunAction(RunTestLabelAction);
  umask(saved);
  EXPECT_EQ(end.ExitCode, -1);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PrinterDeviceTest, PrinterNodeWithoutAPrinterIsNotReadyWhenOpened) {
  std::string node = Folder + "/lp";
  if (mknod(node.c_str(), S_IFCHR | 0600, makedev(6, 250)) != 0)
    GTEST_SKIP() << "cannot make device nodes here";
  SetTarget(node);
  // The status check would stop before the open; let the job reach it.
  OverridePrinterStatus(0x4000, 0x90);
  ActionEnd end = RunAction(RunTestLabelAction);
  ClearPrinterStatusOverride();
  EXPECT_EQ(end.ExitCode, 152);
  EXPECT_EQ(end.Report, "Runtime error 152 at PrintTestLabel.");
}

TEST_F(PrinterDeviceTest, ReaderThatStopsGivesWriteFaultAfterWhatItReadIntact) {
  // The same job to a file first: the bytes the reader must have seen.
  LabelForm.RowCount = 20000;  // far more than the pipe holds
  LabelForm.ColumnCount = 2;
  AssignText(LabelForm.MessageLine[0], "Ada Lovelace");
  AssignText(LabelForm.MessageLine[4], "London");
  SetTarget(Folder + "/sheet.prn");
  ASSERT_EQ(RunAction(RunLabelsAction).ExitCode, -1);
  const std::string sheet = ReadFile(Folder + "/sheet.prn");

  const std::string fifo = Folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A second writer keeps the reader's reads blocking until the printer has opened its end.
  int keepOpen = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(keepOpen, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  constexpr size_t StopAfter = 5000;
  std::string received;
  std::thread readUntilStop([&] {
    char buffer[512];
    while (received.size() < StopAfter) {
      ssize_t count = read(reader, buffer, std::min(sizeof buffer, StopAfter - received.size()));
      if (count <= 0) break;
      received.append(buffer, static_cast<size_t>(count));
    }
    close(reader);
    close(keepOpen);
  });
  SetTarget(fifo);
  ActionEnd end = RunAction(RunLabelsAction);
  readUntilStop.join();
  EXPECT_EQ(end.ExitCode, 160);
  EXPECT_EQ(end.Report, "Runtime error 160 at PrintLabels.");
  ASSERT_EQ(received.size(), StopAfter);
  EXPECT_EQ(received, sheet.substr(0, StopAfter));
}

}  // namespace
