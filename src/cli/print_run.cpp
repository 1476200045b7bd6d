// Printing without a screen: the console stays in memory, the form's printer check and printing
// run as the menu keys run them, and what the check found becomes a message and an exit status.

#include "cli/print_run.h"

#include <string>
#include <string_view>

#include "files/form_values.h"
#include "labels/port_languages.h"
#include "lists/list_template.h"
#include "outcome/outcome.h"
#include "platform/headless_host.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"
#include "transport/printer_device.h"

namespace {

// The exit status of each outcome of the printer check.
struct CheckStatus {
  PrinterCheckResult Result;
  int Status;
};

// clang-format off
constexpr CheckStatus CheckStatuses[] = {
  // check found                      exit status
  { PrinterCheckResult::Passed,       0 },
  { PrinterCheckResult::NoPrinter,    ExitUnavailable },
  { PrinterCheckResult::NotReady,     ExitTryLater },
  { PrinterCheckResult::OutOfPaper,   ExitTryLater },
  { PrinterCheckResult::TooWide,      ExitDataError },
};
// clang-format on

// The exit status for what the printer check found.
int StatusOfCheck(PrinterCheckResult result) {
  for (const CheckStatus& row : CheckStatuses) {
    if (row.Result == result) return row.Status;
  }
  return ExitTryLater;
}

// The exit status of each kind of setup problem.
struct SetupStatus {
  PrinterSetupKind Kind;
  int Status;
};

// clang-format off
constexpr SetupStatus SetupStatuses[] = {
  // problem                            exit status
  { PrinterSetupKind::Config,           ExitConfig },
  { PrinterSetupKind::Module,           ExitUnavailable },
  { PrinterSetupKind::MediaNotLoaded,   ExitTryLater },
};
// clang-format on

// The exit status for a setup problem of kind.
int StatusOfSetup(PrinterSetupKind kind) {
  for (const SetupStatus& row : SetupStatuses) {
    if (row.Kind == kind) return row.Status;
  }
  return ExitConfig;
}

// The outcome of the printer check: done, or its message with the check's status, followed by
// which printer and why ("TARGET: REASON") when the printer was asked. A printer that is not
// ready because it is not set up (a queue or a host that does not exist, a module of the program
// that cannot be loaded) is no printer to try again later: its problem with the setup's status.
// Labels of another size loaded are the printer's own words, to try again once they are changed.
Outcome CheckOutcome(const PrinterCheck& check) {
  if (check.Result == PrinterCheckResult::Passed) return {};
  const char* problem = PrinterSetupProblem();
  if (check.Result == PrinterCheckResult::NotReady && problem != nullptr)
    return Failure(StatusOfSetup(PrinterSetupProblemKind()), problem);
  Outcome failed = Failure(StatusOfCheck(check.Result), check.Message);
  const bool asked = check.Result == PrinterCheckResult::NotReady ||
                     check.Result == PrinterCheckResult::OutOfPaper;
  const char* reason = PrinterStatusReason();
  if (asked && reason != nullptr) failed.Reasons.emplace_back(reason);
  return failed;
}

// Starts a run without a screen with form's values, once the form's port can draw its labels: a
// pdf port needs the drawing module and a fixed-pitch font, a setup mistake (69 for the module,
// 78 for the font) that is told before the printer is asked, never as the printer's write fault.
Outcome StartPrintRun(const LabelFormRecord& form) {
  const int port = form.PrinterIndex + 1;
  const LabelLanguage& language = PortLanguage(port);
  int status = 0;
  const char* problem = language.DrawingProblem != nullptr
                            ? language.DrawingProblem(PortSettings(port), status)
                            : nullptr;
  if (problem != nullptr) return Failure(status, problem);
  StartWithoutScreen();
  LabelForm = form;
  return {};
}

// The exit status of a run in jobs, its messages on standard error.
int ReportJobRun(const JobRunEnd& end) {
  if (end.List.Failed()) return ReportOutcome(end.List);
  if (end.Check.Result != PrinterCheckResult::Passed) return ReportOutcome(CheckOutcome(end.Check));
  if (!end.Notice.empty()) ReportOutcome({0, {end.Notice}});
  return ReportOutcome(end.Jobs);
}

}  // namespace

int PrintWithoutScreen(RunMode mode, const LabelFormRecord& form) {
  if (Outcome started = StartPrintRun(form); started.Failed()) return ReportOutcome(started);
  const bool test = mode == RunMode::Test;
  Outcome checked = CheckOutcome(test ? CheckPrinter(TestLabelOutOfPaper) : CheckLabelsPrinter());
  if (checked.Failed()) return ReportOutcome(checked);
  if (test) {
    PrintTestLabel();
  } else {
    PrintLabels();
  }
  return 0;
}

Outcome ReadLinesWithoutList(LabelFormRecord& form) {
  for (int n = 1; n <= MessageLineCount; ++n) {
    // Each line on its own: a line that is no template (a single brace) prints as it stands.
    std::string lines[MessageLineCount];
    lines[0] = MessageLineText(form, n);
    ListTemplate parsed;
    ListFault fault;
    if (!ParseTemplate(lines, parsed, fault)) continue;
    if (parsed.Active) {
      return Failure(ExitUsage, "message line " + std::to_string(n) + " '" + lines[0] +
                                    "' holds a field reference, which only a list fills: print "
                                    "with --list FILE, or write {{ and }} for braces printed as "
                                    "they are");
    }
    std::string merged;
    MergeTemplateLine(
        parsed, 0, [](size_t) { return std::string_view(); }, merged);
    StoreMessageLine(form, n, merged);
  }
  return {};
}

ListOptions WithFormTemplate(const ListOptions& list, const LabelFormRecord& form) {
  ListOptions options = list;
  for (int n = 1; n <= MessageLineCount; ++n) options.Template[n - 1] = MessageLineText(form, n);
  return options;
}

int PrintListWithoutScreen(const ListOptions& list, const LabelFormRecord& form) {
  if (Outcome started = StartPrintRun(form); started.Failed()) return ReportOutcome(started);
  ListRun run = PrintLabelList(WithFormTemplate(list, form));
  if (run.List.Failed()) return ReportOutcome(run.List);
  if (!run.Notice.empty()) ReportOutcome({0, {run.Notice}});
  return ReportOutcome(CheckOutcome(run.Check));
}

int PrintInJobsWithoutScreen(const LabelFormRecord& form, JobRunRequest& request) {
  if (Outcome started = StartPrintRun(form); started.Failed()) return ReportOutcome(started);
  return ReportJobRun(PrintFormInJobs(request));
}

int PrintListInJobsWithoutScreen(const ListOptions& list, const LabelFormRecord& form,
                                 JobRunRequest& request) {
  if (Outcome started = StartPrintRun(form); started.Failed()) return ReportOutcome(started);
  return ReportJobRun(PrintListInJobs(WithFormTemplate(list, form), request));
}
