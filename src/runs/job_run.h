#pragma once
// A print run sent as consecutive jobs, with or without a journal: the run's rows cut at row
// ends, each job named by its range and sent whole through the label sheet of the form, each
// job's state kept in the journal as the target or its spooler tells it, and the run's end said
// by which jobs completed. A resumed run sends again exactly the jobs that did not complete.

#include <string>

#include "form/label_form.h"
#include "lists/label_list.h"
#include "outcome/outcome.h"
#include "printing/printer_checks.h"
#include "runs/journal.h"

// What a run in jobs is asked to do.
struct JobRunRequest {
  long long JobSize = 0;    // labels per job; 0 is one job
  std::string JournalPath;  // the journal's file; empty for none
  std::string JournalName;  // the journal as messages name it: as the command line gave it
  bool Resume = false;      // Log was read back: its jobs go on
  Journal Log;              // the journal: a new run's header, or the one read back
};

// How a run in jobs ended: the list's outcome and its notice (for a list), what the printer check
// found, and what became of the jobs: 0 when every job completed, 75 with a line for each job that
// did not, 73 when the journal could not be saved.
struct JobRunEnd {
  Outcome List;
  PrinterCheck Check = {PrinterCheckResult::Passed, nullptr};
  std::string Notice;
  Outcome Jobs;
};

// Prints the form's rows (LabelForm) in jobs.
JobRunEnd PrintFormInJobs(JobRunRequest& request);

// Checks the whole list, then prints its records in jobs.
JobRunEnd PrintListInJobs(const ListOptions& options, JobRunRequest& request);
