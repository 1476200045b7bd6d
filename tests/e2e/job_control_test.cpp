// Job control from outside, end to end under a stand-in interactive shell: any sequence of stops
// and continues that other processes send, then the shell's `fg`. While the shell has the
// terminal it has its own modes back and the program does not touch it (a program continued in
// the background waits without reading or writing its terminal); after `fg` the program is in
// raw mode again and has repainted its screen at once, with no key typed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"

namespace {

// A step of a sequence: a signal sent from outside, or the shell's fg.
constexpr int Fg = 0;

// The bytes a program's descriptor fd leads to.
std::string DescriptorTarget(pid_t pid, long fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                       error)
      .string();
}

// Whether descriptor fd of the program is its terminal.
bool IsTerminal(pid_t pid, long fd) {
  const std::string target = DescriptorTarget(pid, fd);
  return !target.empty() && (target == "/dev/tty" || target == DescriptorTarget(pid, 0));
}

// Whether the program sleeps in a system call that does not involve its terminal: a read or
// write of another descriptor, or a poll whose descriptors do not include the terminal (read from
// the program's memory), or any other wait.
bool WaitsWithoutTerminal(pid_t pid) {
  if (ReadProcessStat(pid).State != 'S') return false;
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, first, second;
  if (!(file >> number >> first >> second) || number == "running") return false;
  const long call = std::stol(number);
  const long fd = std::stol(first, nullptr, 16);
  if (call == SYS_read || call == SYS_write) return !IsTerminal(pid, fd);
  if (call != SYS_poll && call != SYS_ppoll) return true;
  const unsigned long count = std::stoul(second, nullptr, 16);
  std::vector<pollfd> watched(count);
  const int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (memory < 0) return false;
  const size_t size = count * sizeof(pollfd);
  const bool read =
      pread(memory, watched.data(), size, static_cast<off_t>(std::stoul(first, nullptr, 16))) ==
      static_cast<ssize_t>(size);
  close(memory);
  if (!read) return false;
  for (const pollfd& entry : watched) {
    if (IsTerminal(pid, entry.fd)) return false;
  }
  return true;
}

// Whether the program is out of every signal handler with no signal waiting for it (its blocked,
// pending and shared pending sets of /proc/PID/status all empty): a stop on its way has taken
// effect.
bool SignalsSettled(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string name, value;
  int empty = 0;
  while (file >> name >> value) {
    if (name == "SigPnd:" || name == "ShdPnd:" || name == "SigBlk:")
      empty += value.find_first_not_of('0') == std::string::npos ? 1 : 0;
    std::getline(file, value);
  }
  return empty == 3;
}

// Whether the terminal has the shell's modes, those from before the program.
bool ShellModes(const PtySession& session) {
  const termios before = session.ModesBefore();
  const termios now = session.CurrentModes();
  return now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag &&
         now.c_lflag == before.c_lflag;
}

// Whether the terminal is in the program's raw mode: no line discipline, echo, signal keys or
// output processing.
bool RawModes(const PtySession& session) {
  const termios now = session.CurrentModes();
  return (now.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (now.c_oflag & OPOST) == 0;
}

// A wait of the program that the sequences are tried in.
struct Wait {
  const char* Name;
  bool Printing;  // LPT1 is a FIFO that is never read
};

constexpr Wait Waits[] = {{"menu", false}, {"print job blocked on the printer", true}};

// A sequence of steps; a storm sends its signals back to back and is judged after its last fg.
struct Sequence {
  const char* Name;
  std::vector<int> Steps;
  bool Storm = false;
};

const Sequence Sequences[] = {
    {"stop, fg", {SIGTSTP, Fg}},
    {"stop, continue from outside, fg", {SIGTSTP, SIGCONT, Fg}},
    {"TTIN, continue, stop, fg", {SIGTTIN, SIGCONT, SIGTSTP, Fg}},
    {"TTOU, continue, resize, fg", {SIGTTOU, SIGCONT, SIGWINCH, Fg}},
    {"stop twice, continue twice, fg", {SIGTSTP, SIGTSTP, SIGCONT, SIGCONT, Fg}},
    {"stop, fg, stop, continue, fg", {SIGTSTP, Fg, SIGTSTP, SIGCONT, Fg}},
    {"storm of resizes, stops and continues, fg",
     {SIGWINCH, SIGTSTP, SIGCONT, SIGWINCH, SIGTSTP, SIGCONT, SIGTSTP, SIGWINCH, SIGCONT, SIGTSTP,
      SIGCONT, SIGWINCH, SIGTSTP, SIGCONT, SIGTSTP, Fg},
     true},
};

bool IsStop(int step) { return step == SIGTSTP || step == SIGTTIN || step == SIGTTOU; }

// What reached the terminal but the stand-in shell's own "Stopped" lines, which it may still be
// writing when the test sees it holding the terminal.
std::string WithoutShellLines(std::string bytes) {
  std::string line;
  for (const char c : std::string_view(ShellStoppedLine)) {
    if (c == '\n') line += '\r';
    line += c;
  }
  for (size_t at = 0; (at = bytes.find(line, at)) != std::string::npos;)
    bytes.erase(at, line.size());
  return bytes;
}

using JobControlTest = ScratchFolderTest;

// The shell's fg as a user gives it, once the program has settled: stopped with the shell
// holding the terminal, or out of its signal handlers and running with the terminal or waiting
// without it. When the shell has the terminal, fg is typed at its prompt first, where a program
// in the background that read its terminal would be stopped by the system.
void GiveForeground(PtySession& session) {
  const pid_t program = session.Pid();
  ASSERT_TRUE(WaitUntil(session,
                        [&] {
                          if (ReadProcessStat(program).State == 'T')
                            return session.ForegroundGroup() == session.ShellGroup();
                          return SignalsSettled(program) && (session.ForegroundGroup() == program ||
                                                             WaitsWithoutTerminal(program));
                        }))
      << "state " << ReadProcessStat(program).State;
  if (session.ForegroundGroup() == session.ShellGroup()) {
    session.Send("fg\r");
    ASSERT_TRUE(WaitUntil(session, [&] {
      return ReadProcessStat(program).State == 'T' || WaitsWithoutTerminal(program);
    })) << "the program in the background should wait without its terminal";
  }
  session.ShellForeground();
}

TEST_F(JobControlTest, AnySequenceOfStopsAndContinuesEndsInRawModeAndARepaintAfterFg) {
  for (const Wait& wait : Waits) {
    for (const Sequence& sequence : Sequences) {
      SCOPED_TRACE(std::string(wait.Name) + ": " + sequence.Name);
      PtyOptions options = wait.Printing ? WithFifoPrinter() : PtyOptions{};
      options.AsJob = true;
      options.ShellTakesStops = true;
      PtySession session(options);
      ASSERT_TRUE(WaitUntil(session, [&] {
        return session.Screen().find("Q. Quit and exit to DOS") != std::string::npos &&
               !session.CursorVisible();
      }));
      if (wait.Printing) {
        session.Send("899999\r");
        ASSERT_TRUE(WaitUntil(
            session, [&] { return session.Row(13).find("[99999]") != std::string::npos; }));
        session.Send("p");
        ASSERT_TRUE(WaitForBlockedWrite(session, Reader));
      }
      const std::string form = session.Screen();
      const pid_t program = session.Pid();

      bool stopped = false;
      bool shellHasTerminal = false;
      size_t quietMark = std::string::npos;  // the terminal's bytes when the program went quiet
      for (const int step : sequence.Steps) {
        if (step == Fg) {
          GiveForeground(session);
          if (HasFatalFailure()) return;
          stopped = false;
          shellHasTerminal = false;
        } else {
          if (quietMark != std::string::npos && !sequence.Storm) {
            session.PumpWaiting();
            EXPECT_EQ(WithoutShellLines(session.TerminalBytes().substr(quietMark)), "")
                << "the program wrote to the terminal while in the background";
          }
          session.Signal(step);
          if (IsStop(step) && !stopped) {
            stopped = true;
            shellHasTerminal = true;
          }
          if (step == SIGCONT) stopped = false;
        }
        if (sequence.Storm && step != Fg) continue;
        quietMark = std::string::npos;
        if (!shellHasTerminal) {
          ASSERT_TRUE(WaitUntil(session,
                                [&] {
                                  return ReadProcessStat(program).State != 'T' &&
                                         session.ForegroundGroup() == program &&
                                         RawModes(session) && session.Screen() == form;
                                }))
              << "after step " << step << ", state " << ReadProcessStat(program).State
              << ", foreground " << (session.ForegroundGroup() == program ? "program" : "other")
              << ", raw " << RawModes(session) << ", screen:\n"
              << session.Screen();
          continue;
        }
        ASSERT_TRUE(WaitUntil(
            session,
            [&] {
              const ProcessStat stat = ReadProcessStat(program);
              return session.ForegroundGroup() == session.ShellGroup() && ShellModes(session) &&
                     (stopped ? stat.State == 'T' : WaitsWithoutTerminal(program));
            }))
            << "after step " << step << ", state " << ReadProcessStat(program).State;
        session.PumpWaiting();
        quietMark = session.TerminalBytes().size();
      }

      session.Signal(SIGTERM);
      ASSERT_TRUE(session.WaitForExit(GuardMs))
          << "program " << ReadProcessStat(program).State << ", shell "
          << ReadProcessStat(session.ShellGroup()).State;
      EXPECT_EQ(session.ExitCode(), 128 + SIGTERM);
      ExpectTerminalRestored(session);
    }
  }
}

// Started in the background (`stikwell &`), the program stops before it touches the terminal;
// brought to the foreground it starts: raw mode and the form.
TEST_F(JobControlTest, StartedInTheBackgroundItWaitsForFgAndThenShowsTheForm) {
  PtyOptions options;
  options.AsJob = true;
  options.ShellTakesStops = true;
  options.InBackground = true;
  PtySession session(options);
  ASSERT_TRUE(WaitUntil(session, [&] {
    return ReadProcessStat(session.Pid()).State == 'T' &&
           session.ForegroundGroup() == session.ShellGroup();
  }));
  EXPECT_EQ(session.Screen().find("Quit and exit to DOS"), std::string::npos);
  EXPECT_TRUE(ShellModes(session));
  GiveForeground(session);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil(session, [&] {
    return RawModes(session) &&
           session.Screen().find("Q. Quit and exit to DOS") != std::string::npos;
  })) << session.Screen();
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  ExpectTerminalRestored(session);
}

}  // namespace
