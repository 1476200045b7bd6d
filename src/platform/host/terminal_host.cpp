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

#include "base/clock.h"
#include "base/files.h"
#include "platform/codec/key_decoder.h"
#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/console_host.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"
#include "platform/printer_device.h"
#include "platform/text_console.h"

namespace {

constexpr int ReadChunk = 256;
constexpr int RestoreCapacity = 512;
constexpr int HangUpExitCode = 128 + SIGHUP;

// Bracketed paste on and off (xterm's mode 2004): the terminal marks what is pasted.
constexpr char PasteModeOn[] = "\x1b[?2004h";
constexpr char PasteModeOff[] = "\x1b[?2004l";

// How often a program that gave its terminal back looks whether it is in the foreground again: a
// shell's fg of a job that runs (continued from outside) hands it the terminal without a signal.
constexpr int BackgroundLookMs = 200;

// How long an ending signal waits in all for a terminal that takes no output, and in what steps.
constexpr int SignalWriteWaitMs = 1000;
constexpr int SignalWriteStepMs = 50;

// Signals whose default ends a process: here they end the program with the terminal given back,
// and exit code 128 + signal. The real-time signals join them at start.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGINT, SIGALRM, SIGUSR1,  SIGUSR2,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT};

// Faults: the terminal is given back, then the signal takes its course as before (a core dump,
// or a sanitizer's report).
constexpr int FaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

// Stops sent from outside: the terminal is given back before the program stops.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The terminal and what it takes to give it back; the signal handlers read the restore part.
struct TerminalHostState {
  int Tty = -1;
  termios SavedModes = {};
  termios RawModes = {};
  bool ModesSaved = false;
  int Columns = 80;
  int Rows = 24;
  int ScreenRows = 24;  // the emulated screen's height, for the cursor's last place
  char Restore[RestoreCapacity] = {};
  int RestoreLength = 0;
  char Park[RestoreCapacity] = {};  // cursor to column 1 of the emulated screen's last row
  int ParkLength = 0;
  char TakeBack[RestoreCapacity] = {};  // keypad transmit and bracketed paste, after a stop
  int TakeBackLength = 0;
  bool PasteModeSent = false;
  struct sigaction FaultActions[sizeof FaultSignals / sizeof FaultSignals[0]] = {};
  int WakePipe[2] = {-1, -1};  // SIGWINCH and SIGCONT write a byte here to wake the wait for keys
  long long EscDeadline = -1;  // when the silence that ends the decoder's wait is over; -1 none
};

TerminalHostState Terminal;

// Set by the signal handlers, read between waits.
volatile sig_atomic_t ResizePending = 0;
volatile sig_atomic_t RepaintPending = 0;   // the screen must be repainted whole
volatile sig_atomic_t ContinuePending = 0;  // the program went on after a stop: take the terminal
volatile sig_atomic_t Continues = 0;        // count of SIGCONTs, to see one come during a stop
volatile sig_atomic_t Ending = 0;
volatile sig_atomic_t ParkOnSignal = 0;  // the screen is placed: the shell's prompt goes below it
volatile sig_atomic_t GivenBack = 0;     // the terminal is given back (a stop, or the end)

// Writes a text to standard error; for the lines that say why the program cannot start.
void SayOnStandardError(const char* text) { WriteAll(STDERR_FILENO, text, std::strlen(text)); }

// Gives the terminal its attributes, cursor, keypad and modes back with the restore bytes given.
// Async-signal-safe.
void RestoreTerminal(const char* bytes, int count) {
  if (Terminal.Tty < 0) return;
  WriteAll(Terminal.Tty, bytes, static_cast<size_t>(count));
  // A stop or a continue interrupts the drain (their handlers do not restart calls).
  while (Terminal.ModesSaved && tcsetattr(Terminal.Tty, TCSADRAIN, &Terminal.SavedModes) != 0 &&
         errno == EINTR) {
  }
}

// The terminal went away: nothing can be shown or asked any more; end at once.
[[noreturn]] void EndOnHangUp() {
  Ending = 1;
  if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
  _exit(HangUpExitCode);
}

// The presenter's writer: one write per flush.
void WriteToTerminal(const char* bytes, int count) {
  if (!WriteAll(Terminal.Tty, bytes, static_cast<size_t>(count)) &&
      (errno == EIO || errno == ENXIO))
    EndOnHangUp();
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

// Gives the terminal back from a signal handler: the cursor below the form (wherever it stood, so
// that the shell's prompt never lands inside the form), the restore bytes and the saved modes.
// The modes are set back without waiting for the output to drain, which may never happen; the
// terminal's blocking mode is left as it was. Async-signal-safe.
void GiveTerminalBack() {
  if (Terminal.Tty < 0 || GivenBack != 0) return;
  int flags = fcntl(Terminal.Tty, F_GETFL);
  if (flags >= 0) fcntl(Terminal.Tty, F_SETFL, flags | O_NONBLOCK);
  int waitMs = SignalWriteWaitMs;
  if (ParkOnSignal != 0) WriteBeforeEnding(Terminal.Park, Terminal.ParkLength, waitMs);
  WriteBeforeEnding(Terminal.Restore, Terminal.RestoreLength, waitMs);
  if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
  if (flags >= 0) fcntl(Terminal.Tty, F_SETFL, flags);
  GivenBack = 1;
}

// A fault: the terminal back as it was, then the signal's earlier action. A fault of the
// processor comes again when the handler returns; a sent one is sent again.
void OnFaultSignal(int signal, siginfo_t* info, void*) {
  GiveTerminalBack();
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i) {
    if (FaultSignals[i] == signal) sigaction(signal, &Terminal.FaultActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// Wakes the wait for keys.
void WakeWait() {
  char wake = 1;
  if (Terminal.WakePipe[1] >= 0) {
    // A full pipe holds a wake already; nothing else can go wrong with our own pipe.
    ssize_t ignored = write(Terminal.WakePipe[1], &wake, 1);
    (void)ignored;
  }
}

// Whether the program's process group is the terminal's foreground one.
bool InForeground() { return Terminal.Tty >= 0 && tcgetpgrp(Terminal.Tty) == getpgrp(); }

// SIGTSTP, SIGTTIN, SIGTTOU: the terminal back to the shell, then the stop itself. A program in
// the background has given it back already and only stops. A SIGCONT that comes before the stop
// takes effect cancels it, as the system cancels a pending stop. After the stop (or where the
// system does not stop the program: its process group has no shell to continue it) the program
// takes the terminal back between waits, once it is in the foreground. Async-signal-safe.
void OnStopSignal(int signal) {
  int saved = errno;
  const sig_atomic_t continuesBefore = Continues;
  if (InForeground()) GiveTerminalBack();
  struct sigaction stop = {};
  struct sigaction own = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &own);
  sigset_t only = {};
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);  // pending: the handler blocks its own signal
  if (Continues != continuesBefore) {
    // Ignoring a pending signal discards it.
    struct sigaction ignore = stop;
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, nullptr);
    sigaction(signal, &stop, nullptr);
  }
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the stop happens here; SIGCONT goes on from here
  sigaction(signal, &own, nullptr);
  ContinuePending = 1;
  WakeWait();
  errno = saved;
}

// SIGCONT: the terminal is taken back between waits, when the program is in the foreground.
void OnContinue(int) {
  int saved = errno;
  Continues = Continues + 1;
  ContinuePending = 1;
  WakeWait();
  errno = saved;
}

// SIGWINCH: repaint at the next chance, and wake the wait for keys.
void OnResize(int) {
  int saved = errno;
  ResizePending = 1;
  WakeWait();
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
// nothing is echoed, and output goes out as it is. False with errno set when the terminal's modes
// cannot be read or set.
bool EnterRawMode() {
  if (tcgetattr(Terminal.Tty, &Terminal.SavedModes) != 0) return false;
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
  Terminal.RawModes = raw;
  // Started in the background, the program is stopped here until it is brought to the
  // foreground, and the call is interrupted then (the stop handlers do not restart calls).
  while (tcsetattr(Terminal.Tty, TCSANOW, &raw) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Adds every signal the handlers take to a set, so that no handler interrupts another.
void AddHandledSignals(sigset_t& set) {
  for (int signal : EndingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  for (int signal : FaultSignals) sigaddset(&set, signal);
  for (int signal : StopSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGCONT);
}

// Installs handler for signal with every handled signal blocked while it runs, but for the ones
// in let.
void CatchSignal(int signal, void (*handler)(int), int flags, int let = 0) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  AddHandledSignals(action.sa_mask);
  if (let != 0) sigdelset(&action.sa_mask, let);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// Handlers for the ending signals, faults, stops and SIGWINCH; an exceeded file size limit is a
// write error (EFBIG) instead of an end, and a broken pipe is EPIPE from the start, as a print job
// would have it, never an end that leaves the terminal raw; and no signal stays blocked from the
// parent.
void CatchSignals() {
  for (int signal : EndingSignals) CatchSignal(signal, EndOnSignal, 0);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchSignal(signal, EndOnSignal, 0);
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i) {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    AddHandledSignals(action.sa_mask);
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO;
    sigaction(FaultSignals[i], &action, &Terminal.FaultActions[i]);
  }
  // A stop or a continue interrupts the wait it comes in (no SA_RESTART): a read or poll must not
  // go on as if nothing happened, the terminal may have to be taken back. A SIGCONT is seen
  // during the stop handler, which it may end.
  for (int signal : StopSignals) CatchSignal(signal, OnStopSignal, 0, SIGCONT);
  CatchSignal(SIGCONT, OnContinue, 0);
  CatchSignal(SIGWINCH, OnResize, SA_RESTART);
  IgnoreWriteSignals();
  sigset_t none = {};
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Copies text to the end of a buffer of RestoreCapacity bytes, as far as it fits.
void AppendBytes(char* buffer, int& length, const char* text) {
  for (int i = 0; text[i] != '\0' && length < RestoreCapacity; ++i) buffer[length++] = text[i];
}

// After a stop, once the program is in the foreground: the terminal taken back (raw mode, keypad,
// bracketed paste) and the whole screen repainted. In the background nothing is done: the
// terminal is the shell's until the program is brought to the foreground. Setting the modes from
// the background makes the system stop the program (SIGTTOU), so a shell that took the terminal
// meanwhile keeps it as it is.
void TakeTerminalBack() {
  while ((ContinuePending != 0 || GivenBack != 0) && Ending == 0 && InForeground()) {
    ContinuePending = 0;
    if (Terminal.ModesSaved && tcsetattr(Terminal.Tty, TCSANOW, &Terminal.RawModes) != 0) {
      if (errno != EINTR) return;  // the terminal is gone: the next read of it ends the program
      ContinuePending = 1;         // a stop came between: look again, in the foreground
      continue;
    }
    if (GivenBack != 0) WriteToTerminal(Terminal.TakeBack, Terminal.TakeBackLength);
    GivenBack = 0;
    RepaintPending = 1;
  }
}

// Whether the program may use its terminal now: it is in the foreground and holds the terminal.
bool HoldsTerminal() { return GivenBack == 0 && InForeground(); }

// Empties the wake pipe; takes the terminal back after a stop; repaints when the terminal was
// resized or the program went on after a stop (during which a resize was the shell's to see).
void TakeRepaint() {
  char drained[16];
  while (read(Terminal.WakePipe[0], drained, sizeof drained) > 0) {
  }
  TakeTerminalBack();
  if (ResizePending == 0 && RepaintPending == 0) return;
  if (!HoldsTerminal()) return;
  MeasureTerminal();
  ResizePending = 0;
  RepaintPending = 0;
  RepaintConsole(Terminal.Columns, Terminal.Rows);
  PresentConsole();
}

// Whether the program runs under GNU screen: a screen* entry, or screen's STY. Its erase fills with
// the default background unless told otherwise (defbce), whatever the entry claims.
bool UnderGnuScreen(const char* termName) {
  constexpr char ScreenPrefix[] = "screen";
  const char* sty = std::getenv("STY");
  return (termName != nullptr &&
          std::strncmp(termName, ScreenPrefix, sizeof ScreenPrefix - 1) == 0) ||
         (sty != nullptr && sty[0] != '\0');
}

// Whether the locale's characters are UTF-8.
bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Reads what the terminal has sent and feeds it to the key decoder; false when nothing was read.
// A hang-up ends the program. What the key queue has no room for stays in the terminal, to be
// read once the program has taken keys: nothing typed ahead is dropped; but while printing
// (overflow) the terminal is read whatever the room, so that a Ctrl-C behind a full queue is
// seen, and keys beyond the queue's room are dropped.
bool ReadTerminal(bool overflow) {
  unsigned char bytes[ReadChunk];
  int room = overflow ? ReadChunk : KeyQueueRoom() - 1;  // a silence may add one key more
  if (room <= 0) return false;
  ssize_t count =
      read(Terminal.Tty, bytes, static_cast<size_t>(room < ReadChunk ? room : ReadChunk));
  if (count == 0) EndOnHangUp();
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    EndOnHangUp();  // EIO after a hang-up, or any other failure of the terminal
  }
  FeedKeyBytes(bytes, static_cast<int>(count));
  int waitMs = KeyDecoderWaitMilliseconds();
  Terminal.EscDeadline = waitMs > 0 ? NowMilliseconds() + waitMs : -1;
  return true;
}

// Ends what the decoder waits for (a lone Esc, a begun sequence, a paste) once the silence is over.
void ExpireEscWhenSilent() {
  if (Terminal.EscDeadline < 0 || NowMilliseconds() < Terminal.EscDeadline) return;
  ExpireKeyDecoder();
  Terminal.EscDeadline = -1;
}

// Waits until the terminal has bytes to read, the silence after an Esc has passed, a resize or a
// continue; true when there are bytes. In the background only the wake-up is waited for: the
// terminal is not looked at until the program is in the foreground again.
bool WaitForTerminal(long long escDeadline) {
  pollfd watched[2] = {{Terminal.WakePipe[0], POLLIN, 0}, {Terminal.Tty, POLLIN, 0}};
  int timeout = -1;
  if (escDeadline >= 0) {
    long long left = escDeadline - NowMilliseconds();
    timeout = left > 0 ? static_cast<int>(left) : 0;
  }
  const nfds_t count = HoldsTerminal() ? 2 : 1;
  if (count < 2 && (timeout < 0 || timeout > BackgroundLookMs)) timeout = BackgroundLookMs;
  int ready = poll(watched, count, timeout);
  if (count < 2) TakeRepaint();
  if (ready <= 0) return false;
  if ((watched[0].revents & POLLIN) != 0) TakeRepaint();
  if (count < 2) return false;
  if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
      (watched[1].revents & POLLIN) == 0) {
    EndOnHangUp();
  }
  return (watched[1].revents & POLLIN) != 0;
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
  if (UnderGnuScreen(termName)) DistrustBackColourErase();
  Terminal.RestoreLength = FormatRestoreBytes(Terminal.Restore, RestoreCapacity);
  AppendBytes(Terminal.Restore, Terminal.RestoreLength, PasteModeOff);
  char keypad[TerminfoStringCapacity] = {};
  CopyTerminfoString("smkx", keypad);
  AppendBytes(Terminal.TakeBack, Terminal.TakeBackLength, keypad);
  AppendBytes(Terminal.TakeBack, Terminal.TakeBackLength, PasteModeOn);
  Terminal.ParkLength = FormatCursorMove(1, rows, Terminal.Park, RestoreCapacity);
  // Without the wake pipe (no descriptors left) a resize or a return from a stop is only seen at
  // the next key, which poll still waits for: the form goes on, repainted a little later.
  if (pipe2(Terminal.WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Terminal.WakePipe[0] = -1;
    Terminal.WakePipe[1] = -1;
  }
  CatchSignals();
  if (!EnterRawMode()) {
    // Keys would be echoed and Ctrl-C would end the program unrestored: the form cannot run.
    const char* reason = std::strerror(errno);
    if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
    SayOnStandardError("stikwell: cannot set the terminal's modes: ");
    SayOnStandardError(reason);
    SayOnStandardError("\n");
    std::exit(1);
  }
}

void HostFlush() {
  if (Terminal.Tty < 0 || !HoldsTerminal()) return;
  if (!Terminal.PasteModeSent) {
    WriteToTerminal(PasteModeOn, static_cast<int>(sizeof PasteModeOn - 1));
    Terminal.PasteModeSent = true;
  }
  PresentConsole();
  ParkOnSignal = ConsoleScreenPlaced() ? 1 : 0;
}

void HostWaitForKey() {
  HostFlush();
  while (KeysQueued() == 0) {
    if (ResizePending != 0 || RepaintPending != 0 || ContinuePending != 0 || GivenBack != 0)
      TakeRepaint();
    if (WaitForTerminal(Terminal.EscDeadline)) ReadTerminal(false);
    ExpireEscWhenSilent();
  }
}

bool PollTerminalInput() {
  if (Terminal.Tty < 0) return false;
  if (ResizePending != 0 || RepaintPending != 0 || ContinuePending != 0 || GivenBack != 0)
    TakeRepaint();
  while (HoldsTerminal()) {
    pollfd watched = {Terminal.Tty, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0) break;
    if ((watched.revents & POLLIN) == 0) {
      if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) EndOnHangUp();
      break;
    }
    if (!ReadTerminal(true)) break;
  }
  ExpireEscWhenSilent();
  return KeyIsQueued(KeyCtrlC);
}

void EndOnSignal(int signal) {
  SendPrinterCancel();
  GiveTerminalBack();
  _exit(128 + signal);
}

void HostEndProgram(int exitCode, const char* reportLine, const char* reasonLine) {
  if (Ending != 0) _exit(exitCode);  // already ending: a second end must not restore twice
  Ending = 1;
  // Given back to the shell (a stop, then the end in the background), the terminal is the
  // shell's as it is.
  if (Terminal.Tty >= 0 && HoldsTerminal()) {
    PresentConsole();
    if (ConsoleScreenPlaced() && (reportLine != nullptr || !ConsoleCursorVisible())) {
      PresentCursorAt(1, Terminal.ScreenRows);
    }
    // What the last flush already put back (the cursor shown, say) is not sent twice. The full
    // restore stays as it is for a signal that ends the program meanwhile.
    char restore[RestoreCapacity];
    int restoreLength = FormatRestoreBytesAfterFlush(restore, RestoreCapacity);
    AppendBytes(restore, restoreLength, PasteModeOff);
    RestoreTerminal(restore, restoreLength);
    GivenBack = 1;
  }
  if (reportLine != nullptr && Terminal.Tty < 0) {
    // Without a screen the report is a message like every other, on standard error.
    SayOnStandardError("stikwell: ");
    SayOnStandardError(reportLine);
    SayOnStandardError("\n");
  } else if (reportLine != nullptr) {
    // Nothing is left to tell a report that cannot be written; the exit code still says it.
    (void)WriteAll(STDOUT_FILENO, reportLine, std::strlen(reportLine));
    (void)WriteAll(STDOUT_FILENO, "\n", 1);
  }
  if (reasonLine != nullptr) {
    SayOnStandardError("stikwell: ");
    SayOnStandardError(reasonLine);
    SayOnStandardError("\n");
  }
  std::exit(exitCode);
}
