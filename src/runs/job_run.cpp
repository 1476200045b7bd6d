// The run in jobs: the plan written to the journal before the first job, each job marked as being
// sent (with the spooler's number as soon as the spooler created it) and then as the target or
// the spooler took it, the spooler asked as jobs finish and waited for at the end.

#include "runs/job_run.h"

#include <algorithm>

#include "base/clock.h"
#include "labels/port_languages.h"
#include "printing/label_printing.h"
#include "runs/job_plan.h"
#include "runs/journal_file.h"
#include "runs/spooler_states.h"
#include "transport/printer_device.h"
#include "transport/printer_jobs.h"

namespace {

// Least time between two questions to the spooler while jobs are still being sent.
constexpr long long AskEveryMs = 1000;

// The run going on: what it was asked, its port, and the job being sent.
struct JobRunState {
  JobRunRequest* Request = nullptr;
  int Port = 1;                     // the form's port, 1..3
  bool KeepsJobs = false;           // the port's target is a spooler
  JournalJob* Job = nullptr;        // the job being sent
  LabelRowSource Source = nullptr;  // the run's rows
  void* Rows = nullptr;
  long long RowsLeft = 0;    // rows of the job being sent still to hand out
  bool NumberAsked = false;  // the spooler's number of the job was looked for
  long long LastAsked = 0;   // when the spooler was last asked, monotonic ms
  Outcome Saved;             // the first failed save, which ends the run
};

JobRunState Run;

// Saves the journal, if there is one; a failure is kept and ends the run.
bool SaveNow() {
  if (Run.Request->JournalPath.empty() || Run.Saved.Failed()) return !Run.Saved.Failed();
  Run.Saved = SaveJournal(Run.Request->JournalPath, Run.Request->Log);
  return !Run.Saved.Failed();
}

// Hands out the next row of the job being sent. On its first row the job is open: the journal
// says so, with the number the spooler gave it, before a byte of it can be printed. Until then
// the journal's "unsent" is as true: a job the spooler created and never got whole is cancelled
// by its guard.
bool NextJobRow(void* /*context*/, const LabelText* labels[]) {
  if (!Run.NumberAsked) {
    Run.NumberAsked = true;
    Run.Job->State = JobState::Sending;
    Run.Job->Id = Run.KeepsJobs ? LastPrinterJobId() : 0;
    // A job the journal cannot tell of is sent empty, and the run ends after it.
    if (!SaveNow()) Run.RowsLeft = 0;
  }
  if (Run.RowsLeft <= 0) return false;
  --Run.RowsLeft;
  return Run.Source(Run.Rows, labels);
}

// Passes over count rows of the run that are not sent again.
void SkipRows(long long count) {
  const LabelText* labels[MaxLabelColumns] = {};
  for (long long i = 0; i < count && Run.Source(Run.Rows, labels); ++i) {
  }
}

// True when a resumed run sends job again: never sent, or sent and not printed whole. A job the
// spooler took and has not finished is left to it.
bool NeedsSending(const JournalJob& job) {
  return job.State == JobState::Unsent || (job.State == JobState::Sending && job.Id == 0) ||
         job.State == JobState::Canceled || job.State == JobState::Aborted;
}

// Sends one job whole; the program ends with its report when the printer fails.
void SendJob(JournalJob& job) {
  Journal& journal = Run.Request->Log;
  const char* target = PortTargetText(Run.Port);
  job.Target = target != nullptr ? target : "";
  job.Id = 0;
  job.Printer.clear();
  job.Reasons.clear();
  const std::string title = JobTitle(journal.ListRun, job.Range, journal.Total);
  Run.Job = &job;
  Run.RowsLeft = job.Range.LastRow - job.Range.FirstRow + 1;
  Run.NumberAsked = false;
  NamePrinterJob(title.c_str());
  PrintLabelSheet(NextJobRow, nullptr);
  NamePrinterJob(nullptr);
  Run.Job = nullptr;
  // A spooler has taken the job whole; any other target has every byte of it, closed. What the
  // spooler holds needs no save of its own: "sending" with its number sends the next run to the
  // spooler to ask, as "pending" would.
  if (!Run.KeepsJobs || job.Id == 0) {
    job.State = JobState::Completed;
    SaveNow();
    return;
  }
  job.State = JobState::Pending;
  if (!Run.Request->JournalPath.empty() && NowMilliseconds() - Run.LastAsked >= AskEveryMs) {
    Run.LastAsked = NowMilliseconds();
    if (AskJobStates(journal, Run.Port)) SaveNow();
  }
}

// The journal's jobs for a new run: the plan, none sent yet.
void StartJournal(const std::vector<PlannedJob>& plan, bool list, long long total) {
  Journal& journal = Run.Request->Log;
  const char* target = PortTargetText(Run.Port);
  journal.ListRun = list;
  journal.Total = total;
  journal.Jobs.clear();
  for (const PlannedJob& range : plan) {
    JournalJob job;
    job.Range = range;
    job.Target = target != nullptr ? target : "";
    journal.Jobs.push_back(job);
  }
}

// True when the journal read back holds exactly the plan's jobs.
bool MatchesPlan(const std::vector<PlannedJob>& plan, bool list, long long total) {
  const Journal& journal = Run.Request->Log;
  if (journal.ListRun != list || journal.Total != total || journal.Jobs.size() != plan.size())
    return false;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (!(plan[i] == journal.Jobs[i].Range)) return false;
  }
  return true;
}

// What became of the jobs: a line for each that did not complete, 75 when there is one.
Outcome JobsOutcome() {
  const Journal& journal = Run.Request->Log;
  Outcome outcome = Run.Saved;
  if (outcome.Failed()) return outcome;
  for (const JournalJob& job : journal.Jobs) {
    if (job.State == JobState::Completed) continue;
    std::string line = JobRangeText(journal.ListRun, job.Range) + ": " + JobStateName(job.State);
    if (!IsFinalState(job.State) && job.Id != 0)
      line += " (spooler job " + std::to_string(job.Id) + ")";
    line += " on " + (job.Printer.empty() ? job.Target : job.Printer);
    if (!job.Reasons.empty()) line += ": " + job.Reasons;
    if (!IsFinalState(job.State) && job.State != JobState::Unsent)
      line += ": no final state after " + std::to_string(StatesProgressWithinMs / 1000) +
              " seconds without progress";
    outcome.Status = ExitTryLater;
    outcome.Reasons.push_back(line);
  }
  return outcome;
}

// Runs the plan over the run's rows: the journal written first, then each job to send, then the
// wait for the spooler's final states when there is a journal.
Outcome RunPlan(const std::vector<PlannedJob>& plan, bool list, long long total) {
  JobRunRequest& request = *Run.Request;
  if (request.Resume && !MatchesPlan(plan, list, total)) {
    return Failure(ExitDataError, request.JournalName +
                                      ": its jobs are not the ones this list and these options "
                                      "make");
  }
  // A file takes one document: each job's would replace the one before.
  if (plan.size() > 1 && PortIsFile(Run.Port) && PortLanguage(Run.Port).DocumentFormat != nullptr) {
    return Failure(ExitUsage,
                   "--job-size: the port prints documents to a file, which holds one document "
                   "(each job's would replace the one before); print to a queue or a command");
  }
  if (!request.Resume) StartJournal(plan, list, total);
  if (!SaveNow()) return Run.Saved;
  for (JournalJob& job : request.Log.Jobs) {
    const long long rows = job.Range.LastRow - job.Range.FirstRow + 1;
    if (!NeedsSending(job)) {
      SkipRows(rows);
      continue;
    }
    SendJob(job);
    if (Run.Saved.Failed()) return Run.Saved;
  }
  if (Run.KeepsJobs && !request.JournalPath.empty()) {
    Outcome waited = WaitForFinalStates(request.Log, Run.Port, request.JournalPath);
    if (waited.Failed()) return waited;
  }
  if (request.JournalPath.empty()) return {};
  return JobsOutcome();
}

// Starts the run's state for request.
void StartRun(JobRunRequest& request) {
  Run = JobRunState{};
  Run.Request = &request;
  Run.Port = LabelForm.PrinterIndex + 1;
  Run.KeepsJobs = PortKeepsJobs(Run.Port);
}

// True when a resumed run has nothing to send: then the spooler's jobs are waited for and the
// run ends without a check of the list or the printer.
bool NothingToSend(JobRunRequest& request, JobRunEnd& end) {
  if (!request.Resume) return false;
  if (Run.KeepsJobs && AskJobStates(request.Log, Run.Port) && !SaveNow()) {
    end.Jobs = Run.Saved;
    return true;
  }
  for (const JournalJob& job : request.Log.Jobs) {
    if (NeedsSending(job)) return false;
  }
  const bool allDone = std::all_of(request.Log.Jobs.begin(), request.Log.Jobs.end(),
                                   [](const JournalJob& job) { return IsFinalState(job.State); });
  if (!allDone && Run.KeepsJobs) {
    Outcome waited = WaitForFinalStates(request.Log, Run.Port, request.JournalPath);
    if (waited.Failed()) {
      end.Jobs = waited;
      return true;
    }
  }
  end.Jobs = JobsOutcome();
  if (!end.Jobs.Failed())
    end.Notice = request.JournalName + ": every job completed; nothing to print";
  return true;
}

// The list's run as the drawer of its rows sees it.
struct ListJobs {
  const ListOptions* Options = nullptr;
  JobRunEnd* End = nullptr;
};

// Takes the rows of a checked list: the printer check, then the plan.
void PrintListRows(void* context, LabelRowSource source, void* rows) {
  auto* jobs = static_cast<ListJobs*>(context);
  jobs->End->Check = CheckLabelsPrinter();
  if (jobs->End->Check.Result != PrinterCheckResult::Passed) return;
  RunShape shape;
  shape.List = true;
  shape.Columns = LabelForm.ColumnCount;
  shape.Records = ListRowsRecordCount(rows);
  shape.FirstRecord = jobs->Options->Records.From;
  shape.Copies = jobs->Options->Copies;
  const long long labels = shape.Records * shape.Copies;
  shape.Rows = (labels + shape.Columns - 1) / shape.Columns;
  Run.Source = source;
  Run.Rows = rows;
  jobs->End->Jobs = RunPlan(PlanJobs(shape, Run.Request->JobSize), true, PlanTotal(shape));
}

}  // namespace

JobRunEnd PrintFormInJobs(JobRunRequest& request) {
  StartRun(request);
  JobRunEnd end;
  if (NothingToSend(request, end)) return end;
  end.Check = CheckLabelsPrinter();
  if (end.Check.Result != PrinterCheckResult::Passed) return end;
  RunShape shape;
  shape.Rows = LabelForm.RowCount;
  shape.Columns = LabelForm.ColumnCount;
  FormRows rows = StartFormRows();
  Run.Source = NextFormRow;
  Run.Rows = &rows;
  end.Jobs = RunPlan(PlanJobs(shape, request.JobSize), false, PlanTotal(shape));
  return end;
}

JobRunEnd PrintListInJobs(const ListOptions& options, JobRunRequest& request) {
  StartRun(request);
  JobRunEnd end;
  if (NothingToSend(request, end)) return end;
  ListJobs jobs = {&options, &end};
  ListRun run = DrawLabelList(options, PrintListRows, &jobs);
  end.List = run.List;
  if (end.Check.Result == PrinterCheckResult::Passed) end.Notice = run.Notice;
  return end;
}
