#pragma once
// The journal of a run in jobs: what the run was (its arguments, the folder they count from, the
// list and form files it read, by size and SHA-256 of their bytes) and one line per job (its
// rows, what they print, the target, the spooler's job number, its state and where and why it
// ended). Written as text by FormatJournal, read back only whole and well-formed.

#include <string>
#include <string_view>
#include <vector>

#include "runs/job_plan.h"

// Where a job is. The spooler's states keep their IPP numbers (job-state, RFC 8011 5.3.7).
enum class JobState {
  Unsent = 1,      // not sent yet
  Sending = 2,     // being sent; with a job number once the spooler created it
  Pending = 3,     // the spooler holds it, waiting for a printer
  Held = 4,        // the spooler holds it back (pending-held)
  Processing = 5,  // a printer is taking it
  Stopped = 6,     // processing-stopped: its printer stopped
  Canceled = 7,    // cancelled: not printed whole
  Aborted = 8,     // aborted by the spooler or the printer: not printed whole
  Completed = 9,   // printed: the spooler's final word, or every byte written to the target
};

// A file the run read, as the journal knows it; Path empty when there was none.
struct FileStamp {
  std::string Path;
  long long Size = 0;
  std::string Digest;  // SHA-256 of the bytes, 64 hex digits
};

// One job of the journal.
struct JournalJob {
  PlannedJob Range;
  std::string Target;  // the port's target the job went to
  int Id = 0;          // the spooler's job number, 0 when none
  JobState State = JobState::Unsent;
  std::string Printer;  // the printer that took it, when the spooler said
  std::string Reasons;  // the spooler's job-state-reasons, when it said
};

// A run's journal.
struct Journal {
  std::string Folder;             // where the run's relative paths count from
  std::vector<std::string> Args;  // the run's arguments, without the program's name
  FileStamp List;                 // the list printed, if any
  FileStamp Form;                 // the form file read, if any
  bool ListRun = false;           // the jobs print records of a list, or the form's rows
  long long Total = 0;            // the number ending the jobs' titles
  std::vector<JournalJob> Jobs;
};

// The text of journal.
std::string FormatJournal(const Journal& journal);

// Reads text as a journal; on a fault false with the line (1-based) and what is wrong. Nothing of
// a faulty text is kept.
bool ParseJournal(std::string_view text, Journal& journal, long& line, std::string& fault);

// The name of a state as the journal writes it ("completed"), and the state of a name.
const char* JobStateName(JobState state);
bool FindJobState(std::string_view name, JobState& state);

// True for the spooler's final states: canceled, aborted, completed.
bool IsFinalState(JobState state);
