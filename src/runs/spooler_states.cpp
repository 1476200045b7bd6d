// Asking the spooler for job states, and waiting for the final ones.

#include "runs/spooler_states.h"

#include <time.h>

#include "base/clock.h"
#include "runs/journal_file.h"
#include "transport/printer_jobs.h"

namespace {

// Time between two rounds of questions while the wait goes on, in milliseconds.
constexpr long Pause = 20;

// True when the job has been numbered by the spooler and is not done yet.
bool AwaitsState(const JournalJob& job) { return job.Id != 0 && !IsFinalState(job.State); }

// The journal's state of an IPP job-state, or false for a number that is none.
bool StateOfIpp(int state, JobState& to) {
  if (state < static_cast<int>(JobState::Pending) || state > static_cast<int>(JobState::Completed))
    return false;
  to = static_cast<JobState>(state);
  return true;
}

// Asks for one job; true when what the journal says of it changed.
bool AskJobState(JournalJob& job, int port) {
  PrinterJobReport report;
  const char* reason = nullptr;
  JobState state = job.State;
  if (ReadPrinterJobState(port, job.Id, report, reason) != 0 || !StateOfIpp(report.State, state))
    return false;
  const std::string printer = report.Printer[0] != '\0' ? report.Printer : job.Printer;
  if (state == job.State && printer == job.Printer && job.Reasons == report.Reasons) return false;
  job.State = state;
  job.Printer = printer;
  job.Reasons = report.Reasons;
  return true;
}

// Sleeps for the pause between rounds.
void PauseBetweenRounds() {
  timespec pause = {0, Pause * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

}  // namespace

bool AskJobStates(Journal& journal, int port) {
  bool changed = false;
  for (JournalJob& job : journal.Jobs) {
    if (AwaitsState(job) && AskJobState(job, port)) changed = true;
  }
  return changed;
}

Outcome WaitForFinalStates(Journal& journal, int port, const std::string& path) {
  long long lastChange = NowMilliseconds();
  for (;;) {
    bool waiting = false;
    for (const JournalJob& job : journal.Jobs) waiting = waiting || AwaitsState(job);
    if (!waiting) return {};
    if (AskJobStates(journal, port)) {
      lastChange = NowMilliseconds();
      if (!path.empty()) {
        Outcome saved = SaveJournal(path, journal);
        if (saved.Failed()) return saved;
      }
      continue;
    }
    if (NowMilliseconds() - lastChange > StatesProgressWithinMs) return {};
    PauseBetweenRounds();
  }
}
