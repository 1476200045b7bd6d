#pragma once
// Holding the signals that would end the program while a file is saved, so that a Ctrl-C, a
// hang-up or a kill by name lands between saves and never inside one. Faults are never held.

#include <csignal>

// The signal mask from before the hold.
struct HeldSignals {
  sigset_t Before;
};

// Holds every signal but the faults; what to give back to ReleaseSignals.
HeldSignals HoldEndingSignals();

// Puts back the mask from before the hold; a signal that came meanwhile is delivered now.
void ReleaseSignals(const HeldSignals& held);
