// The signals held around a save.

#include "base/held_signals.h"

namespace {

// Signals that are never held: faults end the program where they happen.
constexpr int FaultSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

}  // namespace

HeldSignals HoldEndingSignals() {
  HeldSignals held = {};
  sigset_t all;
  sigfillset(&all);
  for (int signal : FaultSignals) sigdelset(&all, signal);
  sigprocmask(SIG_BLOCK, &all, &held.Before);
  return held;
}

void ReleaseSignals(const HeldSignals& held) { sigprocmask(SIG_SETMASK, &held.Before, nullptr); }
