// From the command line to a run: options parsed, the form file read over the defaults, the
// field options over it, then the form or the print run.

#include "cli/run_command_line.h"

#include <cstdio>

#include "app/program.h"
#include "cli/command_line.h"
#include "cli/form_session.h"
#include "cli/job_request.h"
#include "cli/preview_run.h"
#include "cli/print_run.h"
#include "files/form_file.h"
#include "files/form_store.h"
#include "files/printers_file.h"

namespace {

// Writes text on standard output; 0, or 1 when it could not be written.
int WriteOutput(const std::string& text) {
  bool written = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

// The form's start values: the defaults, FORM's values and the field options, or the error that
// stops the run before the terminal or the printer is touched. FORM's own values, before the
// options, go into file. The form on the terminal keeps FORM open; printing only reads it.
Outcome MakeStartForm(const CommandLine& line, LabelFormRecord& form, LabelFormRecord& file) {
  SetFormDefaults();
  form = LabelForm;
  if (line.FormPath && line.Mode == RunMode::Form) {
    Outcome opened = OpenFormStore(*line.FormPath, form);
    if (opened.Failed()) return opened;
  } else if (line.FormPath) {
    FormFileRead read = ReadFormFile(*line.FormPath, form);
    if (read.Error.Failed()) return read.Error;
  }
  file = form;
  return ApplyFieldOptions(line.Fields, form);
}

// Reads the printers file at path, or at its default place, and tells its warnings; false with
// status set when it stops the run.
bool LoadPrintersTold(const std::optional<std::string>& path, int& status) {
  Outcome printers = LoadPrinters(path);
  if (printers.Failed() || !printers.Reasons.empty()) status = ReportOutcome(printers);
  return !printers.Failed();
}

// Runs what line asks for; jobs is the run in jobs when there is one.
int RunLine(const CommandLine& line, JobRunRequest* jobs) {
  if (int status = 0; !LoadPrintersTold(line.PrintersPath, status)) return status;
  LabelFormRecord form = {};
  LabelFormRecord file = {};
  Outcome error = MakeStartForm(line, form, file);
  if (error.Failed()) return ReportOutcome(error);
  if (!line.List.Path && (line.PreviewPath || line.Mode == RunMode::Print)) {
    Outcome lines = ReadLinesWithoutList(form);
    if (lines.Failed()) return ReportOutcome(lines);
  }
  if (line.List.Path) {
    ListOptions list = MakeListOptions(line);
    if (!line.List.Charset) list.Charset = PortListCharset(form.PrinterIndex + 1);
    if (line.PreviewPath) return PreviewListWithoutPrinting(*line.PreviewPath, list, form);
    if (jobs != nullptr) return PrintListInJobsWithoutScreen(list, form, *jobs);
    return PrintListWithoutScreen(list, form);
  }
  if (line.PreviewPath) return PreviewWithoutPrinting(*line.PreviewPath, form);
  if (jobs != nullptr) return PrintInJobsWithoutScreen(form, *jobs);
  if (line.Mode != RunMode::Form) return PrintWithoutScreen(line.Mode, form);
  if (line.FormPath) RunFormSavedTo(*line.FormPath, file, form);
  RunProgramFrom(form);
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  if (argc <= 1) {
    if (int status = 0; !LoadPrintersTold(std::nullopt, status)) return status;
    RunProgram();
  }
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.Error.Failed()) return ReportOutcome(parsed.Error);
  CommandLine line = parsed.Line;
  if (line.Help) return WriteOutput(UsageText());
  if (line.Version) return WriteOutput(VersionText());
  JobRunRequest jobs;
  if (line.ResumePath) {
    // A copy: the journal's run is read into line.
    const std::string journal = *line.ResumePath;
    Outcome resumed = ResumeJobRequest(journal, line, jobs);
    if (resumed.Failed()) return ReportOutcome(resumed);
    return RunLine(line, &jobs);
  }
  if (!WantsJobs(line)) return RunLine(line, nullptr);
  Outcome made = MakeJobRequest(line, argc, argv, jobs);
  if (made.Failed()) return ReportOutcome(made);
  return RunLine(line, &jobs);
}
