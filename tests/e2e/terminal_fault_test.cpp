// What the terminal does to the program, end to end on a pseudo-terminal: hanging up, the ending
// signals, resizes, and the fatal report with standard output in a file. Each fault is tried in
// every kind of wait the program has: the menu, a message-line edit, a numeric field and a print
// job blocked on a printer that does not read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// Failure guard for every wait; the conditions normally hold within milliseconds.
constexpr int Generous = 30000;

// How often a condition on /proc is looked at again.
constexpr auto PollStep = std::chrono::milliseconds(2);

// Waits until done() holds, pumping the session's output meanwhile; false after timeoutMs.
bool WaitUntil(PtySession& session, const std::function<bool()>& done, int timeoutMs = Generous) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    // No cell ever shows a control character: this only pumps, for at most 20 ms.
    if (!session.WaitForText("\x01", 20) && session.WaitForExit(0)) return done();
  }
  return true;
}

// Fields 14 to 17 and 3 of /proc/PID/stat, after the command name in parentheses.
struct ProcessStat {
  bool Known = false;
  char State = '?';
  long long CpuTicks = 0;  // utime + stime
};

ProcessStat ReadProcessStat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  ProcessStat stat;
  if (!std::getline(file, line)) return stat;
  const size_t name = line.rfind(')');
  if (name == std::string::npos) return stat;
  std::istringstream fields(line.substr(name + 2));
  std::string field;
  std::vector<std::string> values;
  while (fields >> field) values.push_back(field);
  if (values.size() < 13) return stat;
  stat.Known = true;
  stat.State = values[0][0];
  stat.CpuTicks = std::stoll(values[11]) + std::stoll(values[12]);
  return stat;
}

// The tty fields that must be as they were before the program ran.
void ExpectModesRestored(const PtySession& session) {
  const termios before = session.ModesBefore();
  const termios after = session.CurrentModes();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0) << "c_cc differs";
}

// A folder of its own for FIFOs and report files.
class TerminalFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/stikwell-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
  }
  void TearDown() override {
    if (Reader >= 0) close(Reader);
    std::filesystem::remove_all(Folder);
  }

  // A FIFO for LPT1 with a reader that never reads, opened before the program starts.
  PtyOptions WithStalledPrinter() {
    const std::string fifo = Folder + "/printer";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(Reader, 0);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", fifo}};
    return options;
  }

  std::string Folder;
  int Reader = -1;
};

// One of the waits the program can be in when a fault strikes.
struct Wait {
  const char* Name;
  bool Printing;  // LPT1 is a FIFO that is never read
  void (*Enter)(PtySession& session, int reader);
};

bool FormShown(PtySession& session) {
  return session.Screen().find("Q. Quit and exit to DOS") != std::string::npos &&
         !session.CursorVisible();
}

void EnterMenu(PtySession& session, int) {
  ASSERT_TRUE(WaitUntil(session, [&] { return FormShown(session); }));
}

void EnterMessageEdit(PtySession& session, int reader) {
  EnterMenu(session, reader);
  session.Send("1abc");
  ASSERT_TRUE(WaitUntil(session,
                        [&] {
                          return session.Row(6).find("[abc ") != std::string::npos &&
                                 session.CursorVisible() && session.CursorColumn() == 29;
                        }))
      << session.Row(6) << " cursor " << session.CursorColumn() << "," << session.CursorRow();
}

void EnterNumberField(PtySession& session, int reader) {
  EnterMenu(session, reader);
  session.Send("812");
  ASSERT_TRUE(WaitUntil(session,
                        [&] {
                          return session.Row(13).find("[12 ") != std::string::npos &&
                                 session.CursorColumn() == 28;
                        }))
      << session.Row(13) << " cursor " << session.CursorColumn() << "," << session.CursorRow();
}

// A job of 99999 rows that has filled the FIFO's pipe and sleeps in its write.
void EnterBlockedPrint(PtySession& session, int reader) {
  EnterMenu(session, reader);
  session.Send("8");
  session.Send("99999\r");
  ASSERT_TRUE(
      WaitUntil(session, [&] { return session.Row(13).find("[99999]") != std::string::npos; }));
  session.Send("p");
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_TRUE(WaitUntil(session, [&] {
    int queued = 0;
    return ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity - 4096 &&
           ReadProcessStat(session.Pid()).State == 'S';
  })) << "the job should have filled the pipe and blocked";
}

constexpr Wait Waits[] = {
    {"menu", false, EnterMenu},
    {"message line edit", false, EnterMessageEdit},
    {"numeric field", false, EnterNumberField},
    {"print job blocked on the printer", true, EnterBlockedPrint},
};

// The terminal hangs up: the program ends and spends no processor time on the dead terminal. Its
// end is watched on /proc without reaping it, so that the zombie's CPU time can still be read.
TEST_F(TerminalFaultTest, HangUpEndsEveryWaitWithoutSpinning) {
  for (const Wait& wait : Waits) {
    SCOPED_TRACE(wait.Name);
    if (Reader >= 0) close(Reader);
    Reader = -1;
    std::filesystem::remove(Folder + "/printer");
    PtySession session(wait.Printing ? WithStalledPrinter() : PtyOptions{});
    wait.Enter(session, Reader);
    if (HasFatalFailure()) return;

    const ProcessStat atHangUp = ReadProcessStat(session.Pid());
    ASSERT_TRUE(atHangUp.Known);
    const auto hungUp = Clock::now();
    session.HangUp();
    ProcessStat now = ReadProcessStat(session.Pid());
    const auto deadline = hungUp + std::chrono::milliseconds(Generous);
    while (now.Known && now.State != 'Z' && Clock::now() < deadline) {
      std::this_thread::sleep_for(PollStep);
      now = ReadProcessStat(session.Pid());
    }
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - hungUp).count();
    ASSERT_EQ(now.State, 'Z') << "still running " << tookMs << " ms after the hang-up, having used "
                              << now.CpuTicks - atHangUp.CpuTicks << " clock ticks since";
    RecordProperty(std::string("HangUpToExitMs ") + wait.Name, static_cast<int>(tookMs));
    // A program that polled a dead terminal would burn the whole wait; a tenth of a second is
    // far more than ending takes.
    EXPECT_LE(now.CpuTicks - atHangUp.CpuTicks, sysconf(_SC_CLK_TCK) / 10);
    ASSERT_TRUE(session.WaitForExit(Generous));
    EXPECT_EQ(session.ExitCode(), 128 + SIGHUP);
  }
}

// SIGTERM, SIGHUP and SIGQUIT in every wait: exit code 128 + signal, the tty modes of before, the
// cursor shown, nothing on standard output and the form left on the screen.
TEST_F(TerminalFaultTest, EndingSignalsInEveryWaitGiveTheTerminalBack) {
  static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGQUIT};
  for (const Wait& wait : Waits) {
    for (const int signal : Signals) {
      SCOPED_TRACE(std::string(wait.Name) + ", " + strsignal(signal));
      if (Reader >= 0) close(Reader);
      Reader = -1;
      std::filesystem::remove(Folder + "/printer");
      PtySession session(wait.Printing ? WithStalledPrinter() : PtyOptions{});
      wait.Enter(session, Reader);
      if (HasFatalFailure()) return;
      session.Signal(signal);
      ASSERT_TRUE(session.WaitForExit(Generous));
      EXPECT_EQ(session.ExitCode(), 128 + signal);
      ExpectModesRestored(session);
      EXPECT_TRUE(session.CursorVisible()) << "a hidden cursor left behind";
      EXPECT_EQ(session.CapturedStdout(), "");
      EXPECT_NE(session.Row(6).find("1. Message line 1:"), std::string::npos)
          << "the form was cleared";
    }
  }
}

// The cells of a screen row, one UTF-8 character each.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  for (const char byte : row) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) cells.emplace_back();
    cells.back() += byte;
  }
  return cells;
}

// The top-left columns x rows of a screen text.
std::string Crop(const std::string& screen, int columns, int rows) {
  std::istringstream lines(screen);
  std::string line, cropped;
  for (int row = 1; row <= rows; ++row) {
    if (!std::getline(lines, line)) line.clear();
    std::vector<std::string> cells = Cells(line);
    cells.resize(static_cast<size_t>(columns), " ");
    if (row > 1) cropped += '\n';
    for (const std::string& cell : cells) cropped += cell;
  }
  return cropped;
}

// The foreground of every drawn cell of the form, row by row; blanks show none and count as 0.
std::vector<int> Foregrounds(const PtySession& session) {
  std::vector<int> colours;
  for (int row = 1; row <= 25; ++row) {
    const std::vector<std::string> cells = Cells(session.Row(row));
    for (int column = 1; column <= 80; ++column) {
      const bool blank = cells[static_cast<size_t>(column - 1)] == " ";
      colours.push_back(blank ? 0 : session.ForegroundAt(column, row));
    }
  }
  return colours;
}

// A resize keeps the emulated screen at its size; the terminal shows what fits of it, and after
// going back it shows the same screen, colours and cursor as before: nothing stale, nothing stray.
TEST_F(TerminalFaultTest, ResizeAndBackRepaintsTheWholeScreen) {
  struct Size {
    int Columns, Rows;
  };
  static constexpr Size Sizes[] = {{60, 20}, {79, 25}, {80, 10}, {20, 5}, {120, 40}};
  for (const Wait& wait : {Waits[0], Waits[1]}) {
    PtySession session;
    wait.Enter(session, -1);
    if (HasFatalFailure()) return;
    const std::string before = session.Screen();
    const std::vector<int> colours = Foregrounds(session);
    const int cursorColumn = session.CursorColumn();
    const int cursorRow = session.CursorRow();
    const bool cursorVisible = session.CursorVisible();
    for (const Size& size : Sizes) {
      SCOPED_TRACE(std::string(wait.Name) + ", " + std::to_string(size.Columns) + "x" +
                   std::to_string(size.Rows));
      session.Resize(size.Columns, size.Rows);
      const std::string fits = Crop(before, size.Columns, size.Rows);
      EXPECT_TRUE(WaitUntil(session, [&] { return session.Screen() == fits; }))
          << "expected:\n"
          << fits << "\nshown:\n"
          << session.Screen();
      session.Resize(80, 25);
      EXPECT_TRUE(WaitUntil(session,
                            [&] {
                              return session.Screen() == before &&
                                     session.CursorVisible() == cursorVisible &&
                                     (!cursorVisible || (session.CursorColumn() == cursorColumn &&
                                                         session.CursorRow() == cursorRow));
                            }))
          << "expected:\n"
          << before << "\nshown:\n"
          << session.Screen();
      EXPECT_EQ(Foregrounds(session), colours) << "colours differ after the resize";
    }
    EXPECT_EQ(session.ExitCode(), -1);
  }
}

// With standard output in a file, the fatal report goes there whole and the terminal gets no part
// of it; standard output on a full device loses the line but not the exit code.
TEST_F(TerminalFaultTest, FatalReportGoesToStandardOutputNotTheTerminal) {
  const std::string report = "Runtime error 159 at PrintLabels.\n";
  const std::string file = Folder + "/report.txt";
  for (const std::string& stdoutPath : {file, std::string("/dev/full")}) {
    SCOPED_TRACE(stdoutPath);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", "/dev/full"}};
    options.StdoutPath = stdoutPath;
    PtySession session(options);
    EnterMenu(session, -1);
    if (HasFatalFailure()) return;
    session.Send("p");
    ASSERT_TRUE(session.WaitForExit(Generous));
    EXPECT_EQ(session.ExitCode(), 159);
    if (stdoutPath == file) {
      std::ifstream written(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(written)),
                             std::istreambuf_iterator<char>());
      EXPECT_EQ(text, report);
    }
    for (const char* part : {"Runtime", "error 159", "PrintLabels", "159 at"}) {
      EXPECT_EQ(session.TerminalBytes().find(part), std::string::npos)
          << part << " reached the terminal";
    }
    ExpectModesRestored(session);
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_EQ(session.CursorRow(), 25);
    EXPECT_EQ(session.CursorColumn(), 1);
  }
}

// The system call a process sleeps in, from /proc/PID/syscall: its number and first argument;
// false while it runs.
bool SleepingIn(pid_t pid, long number, long& firstArgument) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long called = -1;
  std::string argument;
  if (!(file >> called >> argument) || called != number) return false;
  firstArgument = std::stol(argument, nullptr, 16);
  return true;
}

// An ending signal while the terminal takes no output (its output stopped, as a stalled
// connection leaves it): the program still ends, with its modes given back, instead of waiting
// for the terminal for ever. The bytes the terminal would not take are lost.
TEST_F(TerminalFaultTest, EndingSignalEndsTheProgramWhileTheTerminalTakesNoOutput) {
  PtySession session;
  EnterMenu(session, -1);
  if (HasFatalFailure()) return;
  const pid_t pid = session.Pid();
  const int terminal = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
  session.Send("1abc");  // the edit's first drawing cannot go out
  long fd = -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(Generous);
  while (!SleepingIn(pid, SYS_write, fd) && Clock::now() < deadline)
    std::this_thread::sleep_for(PollStep);
  ASSERT_TRUE(SleepingIn(pid, SYS_write, fd))
      << "the program should be writing to its stopped terminal";

  session.Signal(SIGTERM);
  ProcessStat now = ReadProcessStat(pid);
  while (now.Known && now.State != 'Z' && Clock::now() < deadline) {
    std::this_thread::sleep_for(PollStep);
    now = ReadProcessStat(pid);
  }
  EXPECT_EQ(now.State, 'Z') << "still running with its terminal stopped";
  const termios modes = session.CurrentModes();
  EXPECT_EQ(modes.c_lflag, session.ModesBefore().c_lflag) << "modes not given back";
  EXPECT_EQ(modes.c_iflag, session.ModesBefore().c_iflag);
  EXPECT_EQ(modes.c_oflag, session.ModesBefore().c_oflag);
  ASSERT_EQ(tcflow(terminal, TCOON), 0);
  close(terminal);
  ASSERT_TRUE(session.WaitForExit(Generous));
  EXPECT_EQ(session.ExitCode(), 128 + SIGTERM);
}

}  // namespace
