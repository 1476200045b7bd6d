// What the terminal does to the program, end to end on a pseudo-terminal: hanging up, the ending
// signals, resizes, and the fatal report with standard output in a file. Each fault is tried in
// every kind of wait the program has: the menu, a message-line edit, a numeric field and a print
// job blocked on a printer that does not read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a condition on /proc is looked at again.
constexpr auto PollStep = std::chrono::milliseconds(2);

// A folder of its own for FIFOs and report files; the printer FIFO is never read.
using TerminalFaultTest = ScratchFolderTest;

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
  ASSERT_TRUE(WaitForBlockedWrite(session, reader))
      << "the job should have filled the pipe and blocked";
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
    PtySession session(wait.Printing ? WithFifoPrinter() : PtyOptions{});
    wait.Enter(session, Reader);
    if (HasFatalFailure()) return;

    const ProcessStat atHangUp = ReadProcessStat(session.Pid());
    ASSERT_TRUE(atHangUp.Known);
    const auto hungUp = Clock::now();
    session.HangUp();
    ProcessStat now = ReadProcessStat(session.Pid());
    const auto deadline = hungUp + std::chrono::milliseconds(GuardMs);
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
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 128 + SIGHUP);
  }
}

// Every signal whose default ends a process, in every wait: exit code 128 + signal, the tty modes
// of before, the cursor shown at column 1 of the last row (below the form, even when an edit
// showed it inside), nothing on standard output and the form left on the screen. SIGALRM sent
// from outside ends a print job too, whose watch runs on the timer's own SIGALRM.
TEST_F(TerminalFaultTest, EndingSignalsInEveryWaitGiveTheTerminalBack) {
  static constexpr int Signals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGINT,    SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
  for (const Wait& wait : Waits) {
    for (const int signal : Signals) {
      SCOPED_TRACE(std::string(wait.Name) + ", " + strsignal(signal));
      PtySession session(wait.Printing ? WithFifoPrinter() : PtyOptions{});
      wait.Enter(session, Reader);
      if (HasFatalFailure()) return;
      session.Signal(signal);
      ASSERT_TRUE(session.WaitForExit(GuardMs));
      EXPECT_EQ(session.ExitCode(), 128 + signal);
      ExpectTerminalRestored(session);
      EXPECT_EQ(session.CursorRow(), 25);
      EXPECT_EQ(session.CursorColumn(), 1);
      EXPECT_EQ(session.CapturedStdout(), "");
      EXPECT_NE(session.Row(6).find("1. Message line 1:"), std::string::npos)
          << "the form was cleared";
    }
  }
}

// A SIGPIPE sent before any print has begun is ignored, as it is once a job has opened its
// printer (a dead reader is then a write error): the program goes on with its terminal as it was.
TEST_F(TerminalFaultTest, BrokenPipeSignalIsIgnoredInEveryWait) {
  for (const Wait& wait : Waits) {
    SCOPED_TRACE(wait.Name);
    PtySession session(wait.Printing ? WithFifoPrinter() : PtyOptions{});
    wait.Enter(session, Reader);
    if (HasFatalFailure()) return;
    // Sent one after the other, the SIGPIPE is taken first: had it ended the program, it would
    // be its end.
    session.Signal(SIGPIPE);
    session.Signal(SIGTERM);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 128 + SIGTERM);
    ExpectTerminalRestored(session);
  }
}

// Writes text to the program's terminal from outside, as the shell does while the program is
// stopped.
void WriteToProgramsTerminal(const PtySession& session, const std::string& text) {
  const int terminal =
      open(("/proc/" + std::to_string(session.Pid()) + "/fd/0").c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(write(terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(terminal);
}

// A stop sent from outside in every wait: the terminal is given back before the program stops
// (modes, cursor shown below the form, keypad local, paste off), and SIGCONT takes it back: raw
// mode again, and the whole screen repainted over what the shell wrote meanwhile, the cursor as
// it was. The program then goes on and still ends cleanly.
TEST_F(TerminalFaultTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  static constexpr int Stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  for (const Wait& wait : Waits) {
    for (const int stop : Stops) {
      SCOPED_TRACE(std::string(wait.Name) + ", " + strsignal(stop));
      PtyOptions options = wait.Printing ? WithFifoPrinter() : PtyOptions{};
      options.AsJob = true;
      PtySession session(options);
      wait.Enter(session, Reader);
      if (HasFatalFailure()) return;
      const std::string form = session.Screen();
      const int column = session.CursorColumn();
      const int row = session.CursorRow();
      const bool visible = session.CursorVisible();

      session.Signal(stop);
      ASSERT_TRUE(WaitUntil(session,
                            [&] {
                              return ReadProcessStat(session.Pid()).State == 'T' &&
                                     session.CursorVisible() && session.CursorRow() == 25 &&
                                     session.CursorColumn() == 1;
                            }))
          << "state " << ReadProcessStat(session.Pid()).State;
      ExpectTerminalRestored(session);

      WriteToProgramsTerminal(session, "[1]+  Stopped\r\n$ fg");
      ASSERT_TRUE(
          WaitUntil(session, [&] { return session.Screen().find("$ fg") != std::string::npos; }));
      session.Signal(SIGCONT);
      ASSERT_TRUE(WaitUntil(session, [&] {
        return (session.CurrentModes().c_lflag & (ICANON | ECHO | ISIG)) == 0 &&
               session.Screen() == form && session.CursorVisible() == visible &&
               (!visible || (session.CursorColumn() == column && session.CursorRow() == row));
      })) << session.Screen();
      EXPECT_GT(session.TerminalBytes().rfind("\x1b[?2004h"),
                session.TerminalBytes().rfind("\x1b[?2004l"))
          << "bracketed paste should be on again";

      session.Signal(SIGTERM);
      ASSERT_TRUE(session.WaitForExit(GuardMs));
      EXPECT_EQ(session.ExitCode(), 128 + SIGTERM);
      ExpectTerminalRestored(session);
    }
  }
}

// What a parent leaves behind: a SIGALRM blocked at start must not keep Ctrl-C from ending a
// print; a file size limit (ulimit -f) is a disk write error, not a death by SIGXFSZ.
TEST_F(TerminalFaultTest, InheritedSignalMaskAndFileSizeLimitDoNotBreakPrinting) {
  {
    SCOPED_TRACE("SIGALRM blocked by the parent");
    PtyOptions options = WithFifoPrinter();
    options.BlockedSignals = {SIGALRM, SIGINT, SIGTERM};
    PtySession session(options);
    EnterBlockedPrint(session, Reader);
    if (HasFatalFailure()) return;
    session.Send("\x03");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 255);
    ExpectTerminalRestored(session);
  }
  {
    SCOPED_TRACE("file size limit");
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", Folder + "/labels.prn"}};
    options.FileSizeLimit = 4096;
    PtySession session(options);
    EnterMenu(session, -1);
    if (HasFatalFailure()) return;
    session.Send("8999\r");
    ASSERT_TRUE(
        WaitUntil(session, [&] { return session.Row(13).find("[999 ") != std::string::npos; }));
    session.Send("p");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 101);
    EXPECT_EQ(session.CapturedStdout(), "Runtime error 101 at PrintLabels.\n");
    ExpectTerminalRestored(session);
    EXPECT_EQ(ReadFile(Folder + "/labels.prn").size(), 4096u) << "the limit's worth is written";
  }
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
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 159);
    if (stdoutPath == file) {
      EXPECT_EQ(ReadFile(file), report);
    }
    for (const char* part : {"Runtime", "error 159", "PrintLabels", "159 at"}) {
      EXPECT_EQ(session.TerminalBytes().find(part), std::string::npos)
          << part << " reached the terminal";
    }
    ExpectTerminalRestored(session);
    EXPECT_EQ(session.CursorRow(), 25);
    EXPECT_EQ(session.CursorColumn(), 1);
  }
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
  ASSERT_TRUE(WaitForTerminalWrite(session))
      << "the program should be writing to its stopped terminal";

  session.Signal(SIGTERM);
  const auto deadline = Clock::now() + std::chrono::milliseconds(GuardMs);
  ProcessStat now = ReadProcessStat(pid);
  while (now.Known && now.State != 'Z' && Clock::now() < deadline) {
    std::this_thread::sleep_for(PollStep);
    now = ReadProcessStat(pid);
  }
  EXPECT_EQ(now.State, 'Z') << "still running with its terminal stopped";
  ExpectModesRestored(session);
  ASSERT_EQ(tcflow(terminal, TCOON), 0);
  close(terminal);
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 128 + SIGTERM);
}

}  // namespace
