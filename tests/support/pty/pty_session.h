#pragma once
// The end-to-end harness: a program on a pseudo-terminal whose output is read by a real terminal
// emulator (libvterm), so that tests see the screen a user would see. The child gets the pty as its
// controlling terminal, standard input and standard error on it, TERM and LANG=C.UTF-8 set, and
// standard output either in a pipe or in a file. Every wait pumps the child's output into the
// emulator until its condition holds; the timeouts are failure guards only.

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;

// What the interactive stand-in shell writes when its job stops, in its own modes (a line feed
// goes out as CR LF).
inline constexpr char ShellStoppedLine[] = "\r\n[1]+  Stopped\r\n$ ";

// How the child's terminal and process are set up.
struct PtyOptions {
  int Columns = 80, Rows = 25;
  std::string Term = "xterm-256color";
  // Extra variables for the child (STIKWELL_LPT1=..., NO_COLOR=1, LANG=...); they override the
  // harness's own TERM and LANG.
  std::vector<std::pair<std::string, std::string>> Env;
  // Empty: the child's standard output is captured through a pipe; else redirected to this file
  // (created or truncated).
  std::string StdoutPath;
  // Empty: inherit the test's working directory.
  std::string WorkingDirectory;
  // The program's arguments after its name.
  std::vector<std::string> Args;
  // Signals the child starts with blocked, as a parent may leave them; none by default.
  std::vector<int> BlockedSignals;
  // The child's file size limit in bytes (ulimit -f); negative: unlimited.
  long long FileSizeLimit = -1;
  // Started as a shell starts a job: a stand-in shell leads the session and the program runs in a
  // process group of its own in the foreground, so that stops act as they do under a shell (a
  // session leader's own group is orphaned, and the system ignores stops sent to it). Pid() and
  // Signal() then mean the program, ExitCode() its status as the stand-in passes it on.
  bool AsJob = false;
  // With AsJob: the stand-in acts as an interactive shell does with its jobs. When the program
  // stops, it takes the terminal's foreground back, puts the terminal's modes from before the
  // program back and writes its "Stopped" line and prompt; ShellForeground() is its `fg`, which
  // (as bash's) sends SIGCONT only to a job it knows is stopped: a job continued from outside is
  // only given the terminal.
  bool ShellTakesStops = false;
  // With AsJob: the program is started in the background (`stikwell &`): the stand-in shell keeps
  // the terminal's foreground.
  bool InBackground = false;
};

// One run of a program on a fresh pseudo-terminal, started by the constructor.
class PtySession {
 public:
  explicit PtySession(const PtyOptions& options = {}, const std::string& binary = STIKWELL_BINARY);
  // Kills and reaps a child still running.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writes bytes to the pty master as typed keys.
  void Send(std::string_view bytes);
  // Pumps output into the emulator until the screen shows text (UTF-8, may span rows joined by
  // '\n'); false when it did not within timeoutMs.
  bool WaitForText(std::string_view text, int timeoutMs = 10000);
  // Pumps output until the child has exited and every process holding the terminal has closed it,
  // so that all of its output is on the emulated screen; false on timeout.
  bool WaitForExit(int timeoutMs = 10000);
  // The exit status, or 128 + signal when the child was killed; -1 while it runs.
  int ExitCode() const;

  // Screen row row (1-based) as UTF-8, trailing blanks kept.
  std::string Row(int row) const;
  // All rows joined with '\n'.
  std::string Screen() const;
  // The emulator's cursor, 1-based.
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const;
  // The foreground of the cell at (column, row) as the emulator's palette index, -1 for the
  // terminal's default foreground, -2 for a direct RGB colour.
  int ForegroundAt(int column, int row) const;

  // The child's standard output in pipe mode, read to the end after the child exited.
  std::string CapturedStdout();
  // Every byte the child sent to the terminal.
  const std::string& TerminalBytes() const;
  // The slave's modes before the child started.
  termios ModesBefore() const;
  // The slave's modes now (read through the master).
  termios CurrentModes() const;

  // Sets the window size (TIOCSWINSZ), resizes the emulator and sends SIGWINCH.
  void Resize(int columns, int rows);
  // kill(pid, signal) while the child runs.
  void Signal(int signal);
  // Closes the master: the child's terminal hangs up.
  void HangUp();
  pid_t Pid() const;

  // Writes bytes as typed keys, giving up when the child has not taken them within timeoutMs;
  // false then.
  bool SendWithin(std::string_view bytes, int timeoutMs);
  // The stand-in shell's `fg` (with ShellTakesStops): it writes "fg" and a new line, hands the
  // program the terminal's foreground and sends it SIGCONT when it is stopped.
  void ShellForeground();
  // The process group in the terminal's foreground, and the stand-in shell's own.
  pid_t ForegroundGroup() const;
  pid_t ShellGroup() const { return Child; }
  // Pumps what is waiting to be read from the terminal now, without waiting for more.
  void PumpWaiting();

 private:
  void Start(const PtyOptions& options, const std::string& binary);
  void Pump(int waitMs);
  void ReadTerminal();
  void ReadStdout();
  void Reap();
  // The emulator's callbacks, defined with the emulator's types in the implementation.
  struct Callbacks;
  friend struct Callbacks;

  VTerm* Terminal = nullptr;
  int Rows = 0;
  int Columns = 0;
  int Master = -1;
  int StdoutPipe = -1;
  pid_t Child = -1;
  pid_t Program = -1;      // the program: Child itself, or the job the stand-in shell started
  int ShellCommands = -1;  // the write end of the stand-in shell's commands
  bool Exited = false;
  int Status = -1;
  bool TerminalClosed = false;  // the master read EOF/EIO: no process holds the slave any more
  bool Visible = true;
  termios Before{};
  std::string Bytes;
  std::string Stdout;
};

// Appends the UTF-8 encoding of the Unicode code point code to text.
void AppendUtf8(std::string& text, uint32_t code);
