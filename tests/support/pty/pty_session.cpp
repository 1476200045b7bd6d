// The end-to-end harness: fork a program onto a pseudo-terminal and feed what it writes into
// libvterm; the screen, cursor and colours are then read back from the emulator.

#include "support/pty/pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "support/pty/program_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The longest single wait inside a pump, so that the child's exit is noticed soon after it happens.
constexpr int PumpTickMs = 20;

// The wait between looks for the child's exit once it holds the terminal no more.
constexpr int ExitTickMs = 1;

// Variables of the test's own environment that would change what the child sees of its terminal,
// locale or printers; the harness sets its own or leaves them out.
constexpr const char* DroppedVariables[] = {
    "TERM=", "LANG=", "LC_", "LANGUAGE=", "LINES=", "COLUMNS=", "NO_COLOR=", "STIKWELL_"};

bool IsDropped(const char* entry) {
  for (const char* prefix : DroppedVariables) {
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// Sets name=value in a list of environment entries, replacing an earlier entry of that name.
void SetVariable(std::vector<std::string>& entries, const std::string& name,
                 const std::string& value) {
  const std::string prefix = name + "=";
  for (std::string& entry : entries) {
    if (entry.compare(0, prefix.size(), prefix) == 0) {
      entry = prefix + value;
      return;
    }
  }
  entries.push_back(prefix + value);
}

std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsDropped(*entry)) entries.emplace_back(*entry);
  }
  SetVariable(entries, "TERM", options.Term);
  SetVariable(entries, "LANG", "C.UTF-8");
  // The tester's own printers file stays out of the tests; a test gives one when it needs it.
  SetVariable(entries, "XDG_CONFIG_HOME", NoConfigFolder);
  for (const auto& [name, value] : options.Env) SetVariable(entries, name, value);
  return entries;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(int slave, int stdoutFd, const char* directory, char* const* arguments,
                            char* const* environment, const sigset_t& blocked,
                            const rlimit& fileSize) {
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDERR_FILENO);
  dup2(stdoutFd, STDOUT_FILENO);
  if (slave > STDERR_FILENO) close(slave);
  if (stdoutFd > STDERR_FILENO) close(stdoutFd);
  if (directory != nullptr && chdir(directory) != 0) _exit(126);
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(126);
  execve(arguments[0], arguments, environment);
  constexpr char failed[] = "pty harness: exec failed\n";
  (void)!write(STDERR_FILENO, failed, sizeof failed - 1);
  _exit(127);
}

// How often the interactive stand-in shell looks for its job's stops and for commands.
constexpr int ShellTickMs = 2;

// What the interactive stand-in shell writes when its job stops, and for its `fg`.
constexpr char ForegroundLine[] = "fg\r\n";

// Whether process pid is stopped, from /proc/PID/stat. The reports of waitpid do not keep the
// order of a stop and a continue that come close together, so the stand-in shell asks the system.
// Only async-signal-safe calls.
bool ProcessStopped(pid_t pid) {
  char path[64] = "/proc/";
  int length = 6;
  char digits[16];
  int count = 0;
  for (pid_t rest = pid; rest > 0 && count < 16; rest /= 10) digits[count++] = '0' + rest % 10;
  while (count > 0) path[length++] = digits[--count];
  for (const char c : std::string_view("/stat")) path[length++] = c;
  path[length] = '\0';
  char text[512];
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* close = std::strrchr(text, ')');
  return close != nullptr && close[1] == ' ' && close[2] == 'T';
}

// The stand-in shell, in the session's leader between fork and exec: starts the program in a
// process group of its own, hands it the terminal's foreground (unless it starts it in the
// background), tells its pid through pidPipe and passes on how it ended. Interactive, it takes
// the terminal back when the job stops and obeys the test's commands from commandPipe ('f': fg).
// Only async-signal-safe calls.
[[noreturn]] void RunJobShell(int slave, int pidPipe, int commandPipe, bool interactive,
                              bool background, int stdoutFd, const char* directory,
                              char* const* arguments, char* const* environment,
                              const sigset_t& blocked, const rlimit& fileSize) {
  int ready[2];
  if (pipe(ready) != 0) _exit(126);
  termios shellModes{};
  tcgetattr(slave, &shellModes);
  const pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    close(ready[1]);
    char go = 0;
    while (read(ready[0], &go, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    close(pidPipe);
    if (commandPipe >= 0) close(commandPipe);
    ExecChild(slave, stdoutFd, directory, arguments, environment, blocked, fileSize);
  }
  close(ready[0]);
  setpgid(job, job);
  ::signal(SIGTTOU, SIG_IGN);
  if (!background) tcsetpgrp(slave, job);
  (void)!write(pidPipe, &job, sizeof job);
  close(pidPipe);
  close(ready[1]);
  if (stdoutFd > STDERR_FILENO) close(stdoutFd);
  for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
    if (fd != slave) close(fd);
  }
  if (!interactive) close(slave);
  int status = 0;
  // Takes in what became of the job, as a shell's SIGCHLD handling does: a stop takes the
  // terminal back with the shell's modes and its "Stopped" line. false when the job has ended.
  auto takeChanges = [&]() {
    for (;;) {
      const pid_t got = waitpid(job, &status, interactive ? WNOHANG | WUNTRACED | WCONTINUED : 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0;
      if (WIFCONTINUED(status)) continue;
      if (!WIFSTOPPED(status)) return false;
      tcsetpgrp(slave, getpgrp());
      tcsetattr(slave, TCSANOW, &shellModes);
      (void)!write(slave, ShellStoppedLine, sizeof ShellStoppedLine - 1);
    }
  };
  for (;;) {
    if (interactive && commandPipe >= 0) {
      pollfd command = {commandPipe, POLLIN, 0};
      if (poll(&command, 1, ShellTickMs) > 0) {
        char word = 0;
        if (read(commandPipe, &word, 1) != 1) {
          close(commandPipe);
          commandPipe = -1;
        } else if (word == 'f') {
          // As bash's fg: what was typed at the prompt is the shell's (the command line it has
          // read); the job gets the terminal, and a SIGCONT only when it is stopped.
          if (!takeChanges()) break;
          tcflush(slave, TCIFLUSH);
          (void)!write(slave, ForegroundLine, sizeof ForegroundLine - 1);
          tcsetpgrp(slave, job);
          if (ProcessStopped(job)) killpg(job, SIGCONT);
        }
      }
    } else if (interactive) {
      poll(nullptr, 0, ShellTickMs);
    }
    if (!takeChanges()) break;
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

struct PtySession::Callbacks {
  static int SetTermProp(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE)
      static_cast<PtySession*>(user)->Visible = value->boolean;
    return 1;
  }

  // Answers of the emulator (cursor position reports, device attributes) go back to the child.
  static void Reply(const char* bytes, size_t length, void* user) {
    const int master = static_cast<PtySession*>(user)->Master;
    while (master >= 0 && length > 0) {
      const ssize_t written = write(master, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      bytes += written;
      length -= static_cast<size_t>(written);
    }
  }
};

PtySession::PtySession(const PtyOptions& options, const std::string& binary)
    : Rows(options.Rows), Columns(options.Columns) {
  Terminal = vterm_new(Rows, Columns);
  vterm_set_utf8(Terminal, 1);
  vterm_output_set_callback(Terminal, &Callbacks::Reply, this);
  VTermScreen* screen = vterm_obtain_screen(Terminal);
  static const VTermScreenCallbacks screenCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &Callbacks::SetTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen, &screenCallbacks, this);
  // With the alternate screen enabled, a program that switched to it would leave nothing behind.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  Start(options, binary);
}

void PtySession::Start(const PtyOptions& options, const std::string& binary) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.Columns);
  size.ws_row = static_cast<unsigned short>(options.Rows);
  int slave = -1;
  if (openpty(&Master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    Exited = true;
    return;
  }
  fcntl(Master, F_SETFD, FD_CLOEXEC);
  // Never block on a child that is not reading: a full input queue makes Send pump its output.
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  tcgetattr(slave, &Before);

  int stdoutFd = -1;
  int pipeFds[2] = {-1, -1};
  if (options.StdoutPath.empty()) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    StdoutPipe = pipeFds[0];
    stdoutFd = pipeFds[1];
  } else {
    stdoutFd = open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (stdoutFd < 0) ADD_FAILURE() << options.StdoutPath << ": " << std::strerror(errno);
  }

  std::vector<std::string> entries = ChildEnvironment(options);
  std::vector<char*> environment;
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);
  const char* directory =
      options.WorkingDirectory.empty() ? nullptr : options.WorkingDirectory.c_str();

  std::vector<std::string> words = {binary};
  words.insert(words.end(), options.Args.begin(), options.Args.end());
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : options.BlockedSignals) sigaddset(&blocked, signal);
  rlimit fileSize{};
  getrlimit(RLIMIT_FSIZE, &fileSize);
  if (options.FileSizeLimit >= 0) fileSize.rlim_cur = static_cast<rlim_t>(options.FileSizeLimit);

  int pidPipe[2] = {-1, -1};
  if (options.AsJob && pipe2(pidPipe, O_CLOEXEC) != 0)
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
  int commandPipe[2] = {-1, -1};
  const bool interactive = options.AsJob && options.ShellTakesStops;
  if (interactive && pipe2(commandPipe, O_CLOEXEC) != 0)
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
  Child = fork();
  if (Child == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    if (options.AsJob) {
      close(pidPipe[0]);
      if (interactive) close(commandPipe[1]);
      RunJobShell(slave, pidPipe[1], commandPipe[0], interactive, options.InBackground, stdoutFd,
                  directory, arguments.data(), environment.data(), blocked, fileSize);
    }
    ExecChild(slave, stdoutFd, directory, arguments.data(), environment.data(), blocked, fileSize);
  }
  Program = Child;
  if (interactive) {
    close(commandPipe[0]);
    ShellCommands = commandPipe[1];
  }
  if (options.AsJob && Child > 0) {
    close(pidPipe[1]);
    pid_t job = -1;
    ssize_t got = -1;
    while ((got = read(pidPipe[0], &job, sizeof job)) < 0 && errno == EINTR) {
    }
    if (got == sizeof job)
      Program = job;
    else
      ADD_FAILURE() << "the stand-in shell did not start the program";
    close(pidPipe[0]);
  }
  if (Child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    Exited = true;
  }
  // Only the child holds the slave, so the master reads EIO once every holder has closed it.
  close(slave);
  if (stdoutFd >= 0) close(stdoutFd);
}

PtySession::~PtySession() {
  if (!Exited && Child > 0) {
    if (Program != Child && Program > 0) kill(Program, SIGKILL);
    kill(Child, SIGKILL);
    int status = 0;
    while (waitpid(Child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (Master >= 0) close(Master);
  if (StdoutPipe >= 0) close(StdoutPipe);
  if (ShellCommands >= 0) close(ShellCommands);
  vterm_free(Terminal);
}

void PtySession::Send(std::string_view bytes) {
  while (Master >= 0 && !bytes.empty()) {
    const ssize_t written = write(Master, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      Pump(PumpTickMs);  // the child is not reading; keep its output flowing meanwhile
      continue;
    }
    if (written < 0 && errno == EIO) return;  // the child is gone: typed-ahead keys are lost
    if (written <= 0) {
      ADD_FAILURE() << "write to the pty: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void PtySession::Reap() {
  if (Exited || Child <= 0) return;
  int status = 0;
  if (waitpid(Child, &status, WNOHANG) != Child) return;
  Exited = true;
  Status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

void PtySession::ReadTerminal() {
  char buffer[4096];
  const ssize_t count = read(Master, buffer, sizeof buffer);
  if (count > 0) {
    Bytes.append(buffer, static_cast<size_t>(count));
    vterm_input_write(Terminal, buffer, static_cast<size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    TerminalClosed = true;  // EIO: the last holder of the slave has closed it
  }
}

void PtySession::ReadStdout() {
  char buffer[4096];
  const ssize_t count = read(StdoutPipe, buffer, sizeof buffer);
  if (count > 0) {
    Stdout.append(buffer, static_cast<size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    close(StdoutPipe);
    StdoutPipe = -1;
  }
}

void PtySession::Pump(int waitMs) {
  pollfd fds[2];
  nfds_t count = 0;
  const bool watchTerminal = Master >= 0 && !TerminalClosed;
  if (watchTerminal) fds[count++] = {Master, POLLIN, 0};
  const nfds_t pipeSlot = count;
  if (StdoutPipe >= 0) fds[count++] = {StdoutPipe, POLLIN, 0};
  if (count == 0) {
    // Nothing left to read: wait for the child's exit in short steps.
    if (!Exited) poll(nullptr, 0, waitMs < ExitTickMs ? waitMs : ExitTickMs);
  } else if (poll(fds, count, waitMs < PumpTickMs ? waitMs : PumpTickMs) > 0) {
    if (watchTerminal && fds[0].revents != 0) ReadTerminal();
    if (pipeSlot < count && fds[pipeSlot].revents != 0) ReadStdout();
  }
  Reap();
}

bool PtySession::WaitForText(std::string_view text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Screen().find(text) != std::string::npos) return true;
    const bool finished = Exited && (TerminalClosed || Master < 0);
    if (finished || MillisecondsLeft(deadline) == 0) return false;
    Pump(MillisecondsLeft(deadline));
  }
}

bool PtySession::WaitForExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Exited && (TerminalClosed || Master < 0)) return true;
    if (MillisecondsLeft(deadline) == 0) return false;
    Pump(MillisecondsLeft(deadline));
  }
}

int PtySession::ExitCode() const { return Exited ? Status : -1; }

std::string PtySession::Row(int row) const {
  VTermScreen* screen = vterm_obtain_screen(Terminal);
  std::string text;
  for (int column = 0; column < Columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide character
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(text, cell.chars[i]);
    }
  }
  return text;
}

std::string PtySession::Screen() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row) {
    if (row > 1) text += '\n';
    text += Row(row);
  }
  return text;
}

int PtySession::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(Terminal), &position);
  return position.row + 1;
}

int PtySession::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(Terminal), &position);
  return position.col + 1;
}

bool PtySession::CursorVisible() const { return Visible; }

int PtySession::ForegroundAt(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(Terminal), VTermPos{row - 1, column - 1}, &cell);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) return cell.fg.indexed.idx;
  return -2;
}

std::string PtySession::CapturedStdout() {
  if (!Exited) WaitForExit();
  const auto deadline = Clock::now() + std::chrono::milliseconds(10000);
  while (StdoutPipe >= 0 && MillisecondsLeft(deadline) > 0) Pump(MillisecondsLeft(deadline));
  return Stdout;
}

const std::string& PtySession::TerminalBytes() const { return Bytes; }

termios PtySession::ModesBefore() const { return Before; }

termios PtySession::CurrentModes() const {
  termios modes{};
  if (Master >= 0) tcgetattr(Master, &modes);
  return modes;
}

void PtySession::Resize(int columns, int rows) {
  Columns = columns;
  Rows = rows;
  vterm_set_size(Terminal, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (Master >= 0) ioctl(Master, TIOCSWINSZ, &size);
  Signal(SIGWINCH);
}

void PtySession::Signal(int signal) {
  if (!Exited && Program > 0) kill(Program, signal);
}

void PtySession::HangUp() {
  if (Master >= 0) close(Master);
  Master = -1;
}

pid_t PtySession::Pid() const { return Program; }

bool PtySession::SendWithin(std::string_view bytes, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Master >= 0 && !bytes.empty()) {
    const ssize_t written = write(Master, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      if (MillisecondsLeft(deadline) == 0) return false;
      Pump(PumpTickMs);
      continue;
    }
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return bytes.empty();
}

void PtySession::ShellForeground() {
  if (ShellCommands >= 0) (void)!write(ShellCommands, "f", 1);
}

pid_t PtySession::ForegroundGroup() const { return Master >= 0 ? tcgetpgrp(Master) : -1; }

void PtySession::PumpWaiting() {
  for (;;) {
    pollfd ready = {Master, POLLIN, 0};
    if (Master < 0 || TerminalClosed || poll(&ready, 1, 0) <= 0) return;
    ReadTerminal();
  }
}

void AppendUtf8(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}
