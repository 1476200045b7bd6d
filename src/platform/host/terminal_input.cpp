// The terminal host's input: the wait for keys on the terminal and on the wake pipe the signal
// handlers write to, what the terminal sent fed to the key decoder within the key queue's room,
// the silence that ends a lone Esc, and the repaint after a resize or a stop. Layer: host, the top
// of the platform, over the codec.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/clock.h"
#include "platform/codec/key_decoder.h"
#include "platform/codec/presenter.h"
#include "platform/console_host.h"
#include "platform/host/terminal_host.h"
#include "platform/host/terminal_host_state.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"

namespace {

constexpr int ReadChunk = 256;

// How often a program that gave its terminal back looks whether it is in the foreground again: a
// shell's fg of a job that runs (continued from outside) hands it the terminal without a signal.
constexpr int BackgroundLookMs = 200;

}  // namespace

// Opens the pipe the signal handlers wake the wait for keys with.
void OpenWakePipe() {
  // Without the wake pipe (no descriptors left) a resize or a return from a stop is only seen at
  // the next key, which poll still waits for: the form goes on, repainted a little later.
  if (pipe2(Terminal.WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Terminal.WakePipe[0] = -1;
    Terminal.WakePipe[1] = -1;
  }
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

namespace {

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
