// The print actions of the form: the printer check's outcome goes on the status line before
// anything is sent, so that the form shows why nothing was printed, or an empty status line while
// the printer is written.

#include "app/print_actions.h"

#include "printing/label_printing.h"
#include "printing/printer_checks.h"
#include "screen/form_screen.h"

namespace {

// Shows the check's outcome on the form: its message, or an empty status line when it passed. A
// missing printer also redraws the form. Returns whether printing may go ahead.
bool ShowPrinterCheck(const PrinterCheck& check) {
  if (check.Result == PrinterCheckResult::Passed) {
    ClearStatus();
    return true;
  }
  ShowStatus(check.Message);
  if (check.Result == PrinterCheckResult::NoPrinter) ShowForm();
  return false;
}

}  // namespace

void RunTestLabelAction() {
  if (ShowPrinterCheck(CheckPrinter(TestLabelOutOfPaper))) PrintTestLabel();
}

void RunLabelsAction() {
  if (ShowPrinterCheck(CheckLabelsPrinter())) PrintLabels();
}
