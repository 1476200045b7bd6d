// Printer faults and Ctrl-C while printing, through the real program on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

// A folder of its own for targets.
using PrinterFaultTest = ScratchFolderTest;

// Starts the program with LPT1 going to target, makes the job 99999 rows and waits for the form.
void StartWithLongJob(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("Amount to print:", GuardMs));
  session.Send("8");
  session.Send("99999\r");
  ASSERT_TRUE(session.WaitForText("Amount to print:   [99999]", GuardMs));
}

TEST_F(PrinterFaultTest, FaultEndsWithTheReportAfterTheTerminalIsGivenBack) {
  struct Case {
    std::string Target;
    const char* Key;
    int ExitCode;
    const char* Report;
    const char* Reason;
  };
  const Case cases[] = {
      {"/dev/full", "p", 159, "Runtime error 159 at PrintLabels.\n", "No space left on device"},
      {"|cat >/dev/null; exit 7", "t", 160, "Runtime error 160 at PrintTestLabel.\n",
       "the command exited with status 7"},
      {Folder + "/no/such/folder.prn", "P", 3, "Runtime error 003 at PrintLabels.\n",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", c.Target}};
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
    session.Send(c.Key);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), c.ExitCode);
    EXPECT_EQ(session.CapturedStdout(), c.Report);
    // The reason follows on standard error, below the form, which moves up to make room for it.
    std::string rows = session.Screen();
    std::erase(rows, '\n');
    EXPECT_NE(rows.find("stikwell: " + c.Target + ": " + c.Reason), std::string::npos) << rows;
    EXPECT_NE(rows.find("Message line 1:    ["), std::string::npos)
        << "the form stays on the screen";
    EXPECT_NE(rows.find("Test printer and align labels."), std::string::npos);
    EXPECT_EQ(session.CursorRow(), 25) << "the shell's prompt follows below the form";
    EXPECT_EQ(session.CursorColumn(), 1);
    ExpectTerminalRestored(session);
  }
}

TEST_F(PrinterFaultTest, CtrlCEndsAJobBlockedOnAReaderThatDoesNotRead) {
  PtySession session(WithFifoPrinter());
  StartWithLongJob(session);
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(session, Reader))
      << "the job should have filled the pipe and blocked";
  auto sent = std::chrono::steady_clock::now();
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - sent);
  RecordProperty("CtrlCToExitMs", static_cast<int>(took.count()));
  EXPECT_EQ(session.ExitCode(), 255);
  EXPECT_EQ(session.CapturedStdout(), "");
  ExpectTerminalRestored(session);
}

TEST_F(PrinterFaultTest, KeysTypedWhilePrintingWaitForTheMenu) {
  PtySession session(WithFifoPrinter());
  StartWithLongJob(session);
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(session, Reader));
  // The program reads the q while its write is blocked; it must keep it for the menu.
  long long before = BytesReadBy(session.Pid());
  session.Send("q");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GuardMs);
  while (BytesReadBy(session.Pid()) == before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GT(BytesReadBy(session.Pid()), before) << "the printer watch should have read the key";
  // Drain the rest of the job; the queued q then quits.
  ASSERT_EQ(fcntl(Reader, F_SETFL, 0), 0);
  long long total = 0;
  char buffer[65536];
  ssize_t count = 0;
  while ((count = read(Reader, buffer, sizeof buffer)) > 0) total += count;
  EXPECT_EQ(total, static_cast<long long>(ExpectedSheet({{}, 1, 1, 1}).size()) * 99999);
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_NE(session.Screen().find("Thank You for using Stikwell"), std::string::npos);
}

}  // namespace
