#pragma once
// The spooler's word on a run's jobs: each job that the spooler numbered and that has no final
// state yet asked afresh, and the wait for the final state of every one, which gives up after
// a while without any job's state changing.

#include <string>

#include "outcome/outcome.h"
#include "runs/journal.h"

// How long the wait for final states goes on without any job's state changing, in milliseconds
// (the deadline every exchange with a CUPS server has).
inline constexpr long long StatesProgressWithinMs = 30000;

// Asks the spooler of port (1..3) for the state of each job of journal that has a number and no
// final state; true when any job's state, printer or reasons changed.
bool AskJobStates(Journal& journal, int port);

// Waits until every numbered job of journal has a final state, asking again and again, or until
// StatesProgressWithinMs pass without a change; saves the journal to path (unless empty) after
// each change. A failed save ends the wait with its outcome.
Outcome WaitForFinalStates(Journal& journal, int port, const std::string& path);
