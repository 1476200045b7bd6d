// The host without a screen: no terminal is opened, so the console lives in memory only and the
// terminal host's output calls find nothing to show; here only the process is prepared.

#include "platform/headless_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "transport/printer_device.h"

namespace {

// Signals that end a run without a screen, with exit code 128 + signal.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ends at once: nothing is on a screen to give back. Async-signal-safe.
void EndOnSignal(int signal) {
  SendPrinterCancel();
  _exit(128 + signal);
}

// Opens /dev/null on every standard descriptor that is closed, so that no printer file or pipe
// the job opens takes their place.
void OpenStandardDescriptors() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
}

// Lets signal end the run, unless the parent set it to be ignored (nohup, a script's background
// job): that choice is the caller's and stays.
void CatchEndingSignal(int signal, const struct sigaction& action) {
  struct sigaction inherited = {};
  if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void StartWithoutScreen() {
  OpenStandardDescriptors();
  // A parent (cron, a script) may leave signals blocked; the ending signals must still end it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A reader gone or a file size limit reached is a write error of the printer (EPIPE, EFBIG),
  // not a death.
  IgnoreWriteSignals();
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = EndOnSignal;
  for (int signal : EndingSignals) CatchEndingSignal(signal, action);
}
