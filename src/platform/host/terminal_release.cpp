// The terminal host's giving back and taking back of the terminal: the restore bytes and the
// saved modes at a stop and at the end (from a signal handler too, never waiting long for a
// terminal that takes no output), raw mode again once the program is in the foreground after a
// stop, and the program's one end, which refuses to restore twice. Layer: host, the top of the
// platform, over the codec.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "platform/codec/presenter.h"
#include "platform/console_host.h"
#include "platform/host/terminal_host_state.h"
#include "platform/text_console.h"

namespace {

constexpr int HangUpExitCode = 128 + SIGHUP;

// How long an ending signal waits in all for a terminal that takes no output, and in what steps.
constexpr int SignalWriteWaitMs = 1000;
constexpr int SignalWriteStepMs = 50;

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

}  // namespace

// The terminal went away: nothing can be shown or asked any more; end at once.
[[noreturn]] void EndOnHangUp() {
  Ending = 1;
  if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
  _exit(HangUpExitCode);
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

// Whether the program's process group is the terminal's foreground one.
bool InForeground() { return Terminal.Tty >= 0 && tcgetpgrp(Terminal.Tty) == getpgrp(); }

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

void HostEndProgram(int exitCode, const char* reportLine, const char* reasonLine) {
  if (Ending != 0) _exit(exitCode);  // already ending: a second end must not restore twice
  Ending = 1;
  // Given back to the shell (a stop, then the end in the background), the terminal is the
  // shell's as it is.
  if (Terminal.Tty >= 0 && HoldsTerminal()) {
    // The regular end leaves its screen (the farewell) to the shell in the terminal's own colours;
    // a report or a break leaves the screen as it stands.
    if (exitCode == 0 && reportLine == nullptr) {
      PresentLastScreen();
    } else {
      PresentConsole();
    }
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
