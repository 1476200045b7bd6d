// Printer faults and Ctrl-C while printing, through the real program on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty/pty_session.h"

namespace {

// Generous guard for every wait; the conditions normally hold within milliseconds.
constexpr int GuardMs = 20000;

// A folder of its own for targets.
class PrinterFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/stikwell-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Folder;
};

// True when the terminal modes are those from before the program started.
void ExpectModesRestored(const PtySession& session) {
  termios before = session.ModesBefore();
  termios now = session.CurrentModes();
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
}

// Bytes read so far by the process, from /proc; it grows when the program reads the terminal.
long long BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// The scheduler state of a process ('R' running, 'S' sleeping, ...), from /proc.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : '?';
}

// Waits until the printer has filled the FIFO's pipe (to within one page, as small writes leave
// gaps in its pages) and sleeps, that is, its write is blocked.
bool WaitForBlockedWrite(int reader, pid_t printer) {
  int capacity = fcntl(reader, F_GETPIPE_SZ);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GuardMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int queued = 0;
    if (ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity - 4096 &&
        ProcessState(printer) == 'S') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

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
  };
  const Case cases[] = {
      {"/dev/full", "p", 159, "Runtime error 159 at PrintLabels.\n"},
      {"|cat >/dev/null; exit 7", "t", 160, "Runtime error 160 at PrintTestLabel.\n"},
      {Folder + "/no/such/folder.prn", "P", 3, "Runtime error 003 at PrintLabels.\n"},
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
    EXPECT_NE(session.Row(6).find("Message line 1:    ["), std::string::npos)
        << "the form stays on the screen";
    EXPECT_NE(session.Row(16).find("Test printer and align labels."), std::string::npos);
    EXPECT_EQ(session.CursorRow(), 25) << "the shell's prompt follows below the form";
    EXPECT_EQ(session.CursorColumn(), 1);
    EXPECT_TRUE(session.CursorVisible());
    ExpectModesRestored(session);
  }
}

TEST_F(PrinterFaultTest, CtrlCEndsAJobBlockedOnAReaderThatDoesNotRead) {
  const std::string fifo = Folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", fifo}};
  PtySession session(options);
  StartWithLongJob(session);
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(reader, session.Pid()))
      << "the job should have filled the pipe and blocked";
  auto sent = std::chrono::steady_clock::now();
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - sent);
  RecordProperty("CtrlCToExitMs", static_cast<int>(took.count()));
  EXPECT_EQ(session.ExitCode(), 255);
  EXPECT_EQ(session.CapturedStdout(), "");
  EXPECT_TRUE(session.CursorVisible());
  ExpectModesRestored(session);
  close(reader);
}

TEST_F(PrinterFaultTest, KeysTypedWhilePrintingWaitForTheMenu) {
  const std::string fifo = Folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyOptions options;
  options.Env = {{"STIKWELL_LPT1", fifo}};
  PtySession session(options);
  StartWithLongJob(session);
  session.Send("p");
  ASSERT_TRUE(WaitForBlockedWrite(reader, session.Pid()));
  // The program reads the q while its write is blocked; it must keep it for the menu.
  long long before = BytesReadBy(session.Pid());
  session.Send("q");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GuardMs);
  while (BytesReadBy(session.Pid()) == before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GT(BytesReadBy(session.Pid()), before) << "the printer watch should have read the key";
  // Drain the rest of the job; the queued q then quits.
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  long long total = 0;
  char buffer[65536];
  ssize_t count = 0;
  while ((count = read(reader, buffer, sizeof buffer)) > 0) total += count;
  close(reader);
  EXPECT_EQ(total, 191LL * 99999);
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_NE(session.Screen().find("Thank You for using Stikwell"), std::string::npos);
}

}  // namespace
