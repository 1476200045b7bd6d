// Printing without a screen: the console stays in memory, the form's print actions run as the
// menu keys run them, and what their printer check found becomes a message and an exit status.

#include "cli/print_run.h"

#include "cli/cli_errors.h"
#include "cli/form_values.h"
#include "platform/headless_host.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"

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
};
// clang-format on

// The exit status for what the printer check found.
int StatusOfCheck(PrinterCheckResult result) {
  for (const CheckStatus& row : CheckStatuses) {
    if (row.Result == result) return row.Status;
  }
  return ExitTryLater;
}

// Starts a run without a screen with form's values.
void StartPrintRun(const LabelFormRecord& form) {
  StartWithoutScreen();
  LabelForm = form;
  LabelForm.QuitRequested = false;
}

// The exit status of the run after its printer check: 0, or the check's message reported.
int ReportPrinterCheck() {
  PrinterCheckOutcome check = LastPrinterCheck();
  if (check.Result == PrinterCheckResult::Passed) return 0;
  return ReportError(MakeError(StatusOfCheck(check.Result), check.Message));
}

}  // namespace

int PrintWithoutScreen(RunMode mode, const LabelFormRecord& form) {
  StartPrintRun(form);
  if (mode == RunMode::Test) {
    PrintTestLabel();
  } else {
    PrintLabels();
  }
  return ReportPrinterCheck();
}

int PrintListWithoutScreen(const ListOptions& list, const LabelFormRecord& form) {
  StartPrintRun(form);
  ListOptions options = list;
  for (int n = 1; n <= MessageLineCount; ++n) options.Template[n - 1] = MessageLineText(form, n);
  ListOutcome outcome = PrintLabelList(options);
  if (outcome.Status == 0 && !outcome.Notice.empty()) ReportError(MakeError(0, outcome.Notice));
  if (outcome.Status == 0) return ReportPrinterCheck();
  for (const std::string& message : outcome.Messages)
    ReportError(MakeError(outcome.Status, message));
  return outcome.Status;
}
