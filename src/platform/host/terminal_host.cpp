// The real terminal host: the controlling terminal in raw mode, its size, keys through the key
// decoder, output through the presenter, and the way back to the shell on every exit path.

#include "platform/host/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/codec/key_decoder.h"
#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/console_host.h"
#include "platform/key_queue.h"
#include "platform/text_console.h"

namespace {

constexpr int ReadChunk = 256;
constexpr int RestoreCapacity = 512;
constexpr int HangUpExitCode = 128 + SIGHUP;
constexpr unsigned char CtrlC = 0x03;

// How long an ending signal waits in all for a terminal that takes no output, and in what steps.
constexpr int SignalWriteWaitMs = 1000;
constexpr int SignalWriteStepMs = 50;

// Signals that end the program with the terminal given back, and exit code 128 + signal.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

// The terminal and what it takes to give it back; the signal handlers read the restore part.
struct TerminalHostState {
  int Tty = -1;
  termios SavedModes = {};
  bool ModesSaved = false;
  int Columns = 80;
  int Rows = 24;
  int ScreenRows = 24;  // the emulated screen's height, for the cursor's last place
  char Restore[RestoreCapacity] = {};
  int RestoreLength = 0;
  char Park[RestoreCapacity] = {};  // cursor to column 1 of the emulated screen's last row
  int ParkLength = 0;
  int WakePipe[2] = {-1, -1};  // SIGWINCH writes a byte here to wake the wait for keys
  long long EscDeadline = -1;  // when the silence after a pending Esc is over; -1 none pending
};

TerminalHostState Terminal;

// Set by the signal handlers, read between waits.
volatile sig_atomic_t ResizePending = 0;
volatile sig_atomic_t Ending = 0;
volatile sig_atomic_t ParkOnSignal = 0;  // the screen is placed and the cursor hidden

// Writes all of count bytes to fd, continuing after short writes and interrupts; false when the
// file refuses them.
bool WriteAll(int fd, const char* bytes, int count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, static_cast<size_t>(count));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<int>(written);
  }
  return true;
}

// Writes a text to standard error; for the lines that say why the program cannot start.
void SayOnStandardError(const char* text) {
  WriteAll(STDERR_FILENO, text, static_cast<int>(std::strlen(text)));
}

// Gives the terminal its attributes, cursor, keypad and modes back with the restore bytes given.
// Async-signal-safe.
void RestoreTerminal(const char* bytes, int count) {
  if (Terminal.Tty < 0) return;
  WriteAll(Terminal.Tty, bytes, count);
  if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSADRAIN, &Terminal.SavedModes);
}

// The terminal went away: nothing can be shown or asked any more; end at once.
[[noreturn]] void EndOnHangUp() {
  Ending = 1;
  if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
  _exit(HangUpExitCode);
}

// The presenter's writer: one write per flush.
void WriteToTerminal(const char* bytes, int count) {
  if (!WriteAll(Terminal.Tty, bytes, count) && (errno == EIO || errno == ENXIO)) EndOnHangUp();
}

// Writes count bytes to the terminal from a signal handler, giving up when the terminal has
// taken no output for waitMs in all: a stopped or stalled terminal must not keep the program
// from ending. Async-signal-safe; the terminal is non-blocking by then.
void WriteBeforeEnding(const char* bytes, int count, int& waitMs) {
  while (count > 0) {
    ssize_t written = write(Terminal.Tty, bytes, static_cast<size_t>(count));
    if (written > 0) {
      bytes += written;
      count -= static_cast<int>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN && waitMs > 0) {
      int step = waitMs < SignalWriteStepMs ? waitMs : SignalWriteStepMs;
      pollfd writable = {Terminal.Tty, POLLOUT, 0};
      poll(&writable, 1, step);
      waitMs -= step;
    } else {
      return;
    }
  }
}

// SIGTERM, SIGHUP, SIGQUIT, SIGINT: the terminal back as it was, then exit code 128 + signal.
// With the cursor hidden it stands anywhere on the form; the shell's prompt goes below instead.
// The modes are set back without waiting for the output to drain, which may never happen.
void OnEndingSignal(int signal) {
  if (Terminal.Tty >= 0) {
    int flags = fcntl(Terminal.Tty, F_GETFL);
    if (flags >= 0) fcntl(Terminal.Tty, F_SETFL, flags | O_NONBLOCK);
    int waitMs = SignalWriteWaitMs;
    if (ParkOnSignal != 0) WriteBeforeEnding(Terminal.Park, Terminal.ParkLength, waitMs);
    WriteBeforeEnding(Terminal.Restore, Terminal.RestoreLength, waitMs);
    if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
  }
  _exit(128 + signal);
}

// SIGWINCH: repaint at the next chance, and wake the wait for keys.
void OnResize(int) {
  int saved = errno;
  ResizePending = 1;
  char wake = 1;
  if (Terminal.WakePipe[1] >= 0) {
    ssize_t ignored = write(Terminal.WakePipe[1], &wake, 1);
    (void)ignored;
  }
  errno = saved;
}

// The terminal's size from the kernel, or from terminfo when the kernel does not know it.
void MeasureTerminal() {
  winsize size = {};
  if (ioctl(Terminal.Tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    Terminal.Columns = size.ws_col;
    Terminal.Rows = size.ws_row;
    return;
  }
  if (TerminfoNumber("cols") > 0) Terminal.Columns = TerminfoNumber("cols");
  if (TerminfoNumber("lines") > 0) Terminal.Rows = TerminfoNumber("lines");
}

// Raw mode: every byte arrives as typed (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q, CR included),
// nothing is echoed, and output goes out as it is.
void EnterRawMode() {
  if (tcgetattr(Terminal.Tty, &Terminal.SavedModes) != 0) return;
  Terminal.ModesSaved = true;
  termios raw = Terminal.SavedModes;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(Terminal.Tty, TCSANOW, &raw);
}

// Handlers for the ending signals and for SIGWINCH.
void CatchSignals() {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  for (int signal : EndingSignals) sigaddset(&action.sa_mask, signal);
  action.sa_handler = OnEndingSignal;
  for (int signal : EndingSignals) sigaction(signal, &action, nullptr);
  struct sigaction resize = {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
}

// Empties the wake pipe and repaints when the terminal was resized.
void TakeResize() {
  char drained[16];
  while (read(Terminal.WakePipe[0], drained, sizeof drained) > 0) {
  }
  if (ResizePending == 0) return;
  ResizePending = 0;
  MeasureTerminal();
  RepaintConsole(Terminal.Columns, Terminal.Rows);
  PresentConsole();
}

// Whether the locale's characters are UTF-8.
bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Milliseconds on a clock that never jumps.
long long NowMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads what the terminal has sent and feeds it to the key decoder; false when nothing was there
// to read. A hang-up ends the program. ctrlC is set when a 03h was among the bytes.
bool ReadTerminal(bool& ctrlC) {
  unsigned char bytes[ReadChunk];
  ssize_t count = read(Terminal.Tty, bytes, sizeof bytes);
  if (count == 0) EndOnHangUp();
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    EndOnHangUp();  // EIO after a hang-up, or any other failure of the terminal
  }
  for (ssize_t i = 0; i < count; ++i) {
    if (bytes[i] == CtrlC) ctrlC = true;
  }
  FeedKeyBytes(bytes, static_cast<int>(count));
  Terminal.EscDeadline = KeyDecoderPending() ? NowMilliseconds() + EscSilenceMilliseconds : -1;
  return true;
}

// Turns a pending Esc into a key once the silence after it is over.
void ExpireEscWhenSilent() {
  if (Terminal.EscDeadline < 0 || NowMilliseconds() < Terminal.EscDeadline) return;
  ExpireKeyDecoder();
  Terminal.EscDeadline = -1;
}

// Waits until the terminal has bytes to read, the silence after an Esc has passed, or a resize;
// true when there are bytes.
bool WaitForTerminal(long long escDeadline) {
  pollfd watched[2] = {{Terminal.Tty, POLLIN, 0}, {Terminal.WakePipe[0], POLLIN, 0}};
  int timeout = -1;
  if (escDeadline >= 0) {
    long long left = escDeadline - NowMilliseconds();
    timeout = left > 0 ? static_cast<int>(left) : 0;
  }
  int ready = poll(watched, 2, timeout);
  if (ready <= 0) return false;
  if ((watched[1].revents & POLLIN) != 0) TakeResize();
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
      (watched[0].revents & POLLIN) == 0) {
    EndOnHangUp();
  }
  return (watched[0].revents & POLLIN) != 0;
}

}  // namespace

void HostAttach(int& columns, int& rows, bool& monochrome) {
  Terminal.Tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Terminal.Tty < 0) {
    SayOnStandardError("stikwell: this program needs a terminal\n");
    std::exit(1);
  }
  const char* termName = std::getenv("TERM");
  if (!LoadTerminfo(termName, Terminal.Tty)) {
    SayOnStandardError("stikwell: unknown terminal type; set TERM to the terminal's name\n");
    std::exit(1);
  }
  if (!TerminfoPlacesCursor()) {
    SayOnStandardError("stikwell: this terminal cannot place the cursor\n");
    std::exit(1);
  }
  bool utf8 = LocaleIsUtf8();
  const char* noColour = std::getenv("NO_COLOR");
  monochrome = !TerminfoShowsColours() || (noColour != nullptr && noColour[0] != '\0');
  MeasureTerminal();
  columns = Terminal.Columns < MaxScreenColumns ? Terminal.Columns : MaxScreenColumns;
  rows = Terminal.Rows < MaxScreenRows ? Terminal.Rows : MaxScreenRows;
  Terminal.ScreenRows = rows;
  StartKeyDecoder(utf8);
  StartPresenter(utf8, monochrome, Terminal.Columns, Terminal.Rows, WriteToTerminal);
  Terminal.RestoreLength = FormatRestoreBytes(Terminal.Restore, RestoreCapacity);
  Terminal.ParkLength = FormatCursorMove(1, rows, Terminal.Park, RestoreCapacity);
  if (pipe2(Terminal.WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Terminal.WakePipe[0] = -1;
    Terminal.WakePipe[1] = -1;
  }
  CatchSignals();
  EnterRawMode();
}

void HostFlush() {
  if (Terminal.Tty < 0) return;
  PresentConsole();
  ParkOnSignal = ConsoleScreenPlaced() && !ConsoleCursorVisible() ? 1 : 0;
}

void HostWaitForKey() {
  HostFlush();
  while (KeysQueued() == 0) {
    if (ResizePending != 0) TakeResize();
    bool ctrlC = false;
    if (WaitForTerminal(Terminal.EscDeadline)) ReadTerminal(ctrlC);
    ExpireEscWhenSilent();
  }
}

bool PollTerminalInput() {
  if (Terminal.Tty < 0) return false;
  bool ctrlC = false;
  for (;;) {
    pollfd watched = {Terminal.Tty, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0) break;
    if ((watched.revents & POLLIN) == 0) {
      if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) EndOnHangUp();
      break;
    }
    if (!ReadTerminal(ctrlC)) break;
  }
  ExpireEscWhenSilent();
  return ctrlC;
}

void HostEndProgram(int exitCode, const char* reportLine) {
  if (Ending != 0) _exit(exitCode);  // already ending: a second end must not restore twice
  Ending = 1;
  if (Terminal.Tty >= 0) {
    PresentConsole();
    if (ConsoleScreenPlaced() && (reportLine != nullptr || !ConsoleCursorVisible())) {
      PresentCursorAt(1, Terminal.ScreenRows);
    }
    // What the last flush already put back (the cursor shown, say) is not sent twice. The full
    // restore stays as it is for a signal that ends the program meanwhile.
    char restore[RestoreCapacity];
    RestoreTerminal(restore, FormatRestoreBytesAfterFlush(restore, RestoreCapacity));
  }
  if (reportLine != nullptr) {
    WriteAll(STDOUT_FILENO, reportLine, static_cast<int>(std::strlen(reportLine)));
    WriteAll(STDOUT_FILENO, "\n", 1);
  }
  std::exit(exitCode);
}
