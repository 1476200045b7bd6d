// The program's spine end to end: the real binary on a pseudo-terminal read by a terminal
// emulator. Start-up and the form, the size check, keys that do nothing, the farewell, and the
// terminal left as it was found on every way out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/pty_session.h"
#include "support/screen_fixture.h"
#include "version.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string Farewell =
    std::string("Thank You for using ") + STIKWELL_PRODUCT + " " + STIKWELL_VERSION + ".";

// The start screen of the golden text fixture, rows joined by new lines.
std::string GoldenForm() {
  std::string golden = ReadTestData("form_80x25.glyphs");
  if (!golden.empty() && golden.back() == '\n') golden.pop_back();
  return golden;
}

// The golden form after `6` and `2` Enter: two labels across.
std::string GoldenFormWithTwoColumns() {
  std::string golden = GoldenForm();
  const std::string before = "Number of columns: [1]";
  golden.replace(golden.find(before), before.size(), "Number of columns: [2]");
  return golden;
}

// Waits until the screen is exactly expected with the cursor hidden, as at the menu.
void WaitForMenuScreen(PtySession& session, const std::string& expected) {
  const bool shown =
      WaitUntil(session, [&] { return session.Screen() == expected && !session.CursorVisible(); });
  ASSERT_TRUE(shown) << "expected:\n"
                     << expected << "\nshown:\n"
                     << session.Screen() << "\ncursor visible: " << session.CursorVisible();
}

std::string Blank(int columns) { return std::string(static_cast<size_t>(columns), ' '); }

std::string PadTo(std::string text, int columns) {
  text.resize(static_cast<size_t>(columns), ' ');
  return text;
}

// PC colour n as the terminal's palette index: blue and red bits swapped.
int AnsiColour(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// A shell script that shows a command line, as an interactive shell leaves it, and then becomes
// the program: what the program writes must follow it without clearing the screen.
class CommandLineScript {
 public:
  CommandLineScript() {
    std::ofstream script(Path);
    script << "#!/bin/sh\nprintf '$ stikwell\\n' >&2\nexec '" << STIKWELL_BINARY << "'\n";
    script.close();
    chmod(Path.c_str(), 0755);
  }
  ~CommandLineScript() { unlink(Path.c_str()); }
  const std::string Path =
      ::testing::TempDir() + "stikwell_command_line_" + std::to_string(getpid()) + ".sh";
};

TEST(Spine, FormAt80x25IsTheGoldenScreenInItsColoursWithTheCursorHiddenAndTheTtyRaw) {
  PtySession session;
  WaitForMenuScreen(session, GoldenForm());
  const std::string title =
      std::string("║           ««  ") + STIKWELL_PRODUCT + " " + STIKWELL_VERSION + "  »»";
  EXPECT_EQ(session.Row(2).rfind(title, 0), 0u) << session.Row(2);

  // Every drawn glyph in the colour of the golden fixture (the terminal's default foreground
  // counts as light grey); blank cells may carry any foreground.
  std::istringstream colourRows(ReadTestData("form_80x25.colours"));
  std::string colours;
  for (int row = 1; row <= 25 && std::getline(colourRows, colours); ++row) {
    const std::vector<std::string> cells = Cells(session.Row(row));
    for (int column = 1; column <= 80; ++column) {
      if (cells[static_cast<size_t>(column - 1)] == " ") continue;
      const int pc = std::stoi(colours.substr(static_cast<size_t>(column - 1), 1), nullptr, 16);
      const int shown = session.ForegroundAt(column, row);
      EXPECT_TRUE(shown == AnsiColour(pc) || (shown == -1 && pc == 7))
          << "cell (" << column << ", " << row << ") PC colour " << pc << " shown as " << shown;
    }
  }

  // Raw: Ctrl-C and Ctrl-Z are keys, nothing is echoed or edited by the line discipline.
  EXPECT_EQ(session.CurrentModes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(session.ExitCode(), -1);
}

// Screens below 80x25 are refused before anything is drawn; the width is tested first.
TEST(Spine, SmallScreensAreRefusedWithTheirMessageBelowTheCommandLine) {
  struct Case {
    int Columns, Rows;
    const char* Message;
  };
  static constexpr Case Cases[] = {
      {79, 25, "This program does not work in environments with 79 column or less"},
      {80, 24, "This program does not work in environments with 24 row or less"},
      {79, 24, "This program does not work in environments with 79 column or less"},
  };
  const CommandLineScript commandLine;
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows));
    PtyOptions options;
    options.Columns = c.Columns;
    options.Rows = c.Rows;
    PtySession session(options, commandLine.Path);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 1);
    EXPECT_EQ(session.Row(1), PadTo("$ stikwell", c.Columns)) << "the screen was cleared";
    EXPECT_EQ(session.Row(2), PadTo(c.Message, c.Columns));
    for (int row = 3; row <= c.Rows; ++row) EXPECT_EQ(session.Row(row), Blank(c.Columns)) << row;
    EXPECT_EQ(session.CursorRow(), 3);
    EXPECT_EQ(session.CursorColumn(), 1);
    EXPECT_EQ(session.CapturedStdout(), "");
    ExpectTerminalRestored(session);
  }
}

// Q, q and PgDn (its scan code 51h reads as 'Q') end at once with the farewell, which stays.
TEST(Spine, QuitKeysEndWithTheFarewellLeftOnTheScreen) {
  struct Case {
    const char* Name;
    std::string_view Keys;
  };
  static constexpr Case Cases[] = {{"Q", "Q"}, {"q", "q"}, {"PgDn", "\x1b[6~"}};
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    WaitForMenuScreen(session, GoldenForm());
    session.Send(c.Keys);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(session.Row(1), PadTo(Farewell, 80));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(session.Row(row), Blank(80)) << row;
    EXPECT_EQ(session.CursorColumn(), 1);
    EXPECT_EQ(session.CursorRow(), 3);
    EXPECT_EQ(session.CapturedStdout(), "");
    ExpectTerminalRestored(session);
  }
}

// Keys outside the menu's table are read and dropped. Had any of them acted, or an escape
// sequence leaked in as loose characters ('1' edits a line, '9' the printer), the screen after
// the closing `6` entry would differ from the golden form with only that field changed.
TEST(Spine, KeysOutsideTheTableChangeNothing) {
  // clang-format off
  static constexpr std::string_view InertKeys[] = {
      "x", "a", "0", "\r", "\t", "é",         // letters, the digit 0, Enter, Tab, a CP437 letter
      "\x03", "\x1a", "\x1c",                // Ctrl-C, Ctrl-Z, Ctrl-\ are keys, not signals
      "\x1bOA", "\x1b[A", "\x1bOH",          // Up and Home: scan codes 48h 'H' and 47h 'G'
      "\x1b[15~",                           // F5: scan code 3Fh '?'
      "\x1b[99~", "\x1b[1;9Z", "\x1b[1;5A",  // sequences of no PC key, swallowed whole
  };
  // clang-format on
  PtySession session;
  WaitForMenuScreen(session, GoldenForm());
  for (std::string_view key : InertKeys) session.Send(key);
  session.Send("6");
  session.Send("2\r");
  WaitForMenuScreen(session, GoldenFormWithTwoColumns());
  EXPECT_EQ(session.ExitCode(), -1) << "a control key ended the program";
}

// The signals that end a terminal program, while it waits for a key: exit code 128 + signal,
// the terminal restored and the form left on the screen.
TEST(Spine, EndingSignalsRestoreTheTerminal) {
  static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
  for (const int signal : Signals) {
    SCOPED_TRACE(strsignal(signal));
    PtySession session;
    WaitForMenuScreen(session, GoldenForm());
    session.Signal(signal);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 128 + signal);
    ExpectTerminalRestored(session);
    EXPECT_NE(session.Screen().find("Quit and exit to DOS"), std::string::npos)
        << "the screen was cleared";
  }
}

// When the terminal goes away the program ends at once instead of spinning on it.
TEST(Spine, HangUpEndsTheProgram) {
  PtySession session;
  WaitForMenuScreen(session, GoldenForm());
  session.HangUp();
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 128 + SIGHUP);
}

// Reads a pipe to its end or until the deadline.
std::string ReadToEnd(int fd, Clock::time_point deadline) {
  std::string text;
  char buffer[512];
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  return text;
}

// Without a controlling terminal (a new session, standard input /dev/null, output in pipes) the
// program says so in one line on standard error and ends with code 1.
TEST(Spine, NoControllingTerminalGivesOneLineOnStandardError) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char* const environment[] = {term, lang, nullptr};
    char* const arguments[] = {const_cast<char*>(STIKWELL_BINARY), nullptr};
    execve(STIKWELL_BINARY, arguments, environment);
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  const auto deadline = Clock::now() + std::chrono::milliseconds(GuardMs);
  const std::string error = ReadToEnd(err[0], deadline);
  const std::string output = ReadToEnd(out[0], deadline);
  close(out[0]);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "");
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << "terminal codes on standard error";
  std::string lower;
  for (const char c : error)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("terminal"), std::string::npos) << error;
}

}  // namespace
