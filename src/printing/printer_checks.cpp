// Printer checks: is a printer installed, is the selected one ready, does it have paper.

#include "printing/printer_checks.h"

#include "app/label_form.h"
#include "platform/bios.h"
#include "screen/form_screen.h"

namespace {

// Bits 14 and 15 of the equipment word (INT 11h) count the parallel printers.
constexpr int PrinterCountShift = 14;

// The outcome of the last check.
PrinterCheckOutcome LastCheck = {PrinterCheckResult::Passed, nullptr};

// Notes the check's outcome and shows its message on the status line; false, as the check fails.
bool FailCheck(PrinterCheckResult result, const char* message) {
  LastCheck = {result, message};
  ShowStatus(message);
  return false;
}

}  // namespace

int CountPrinters() { return BiosEquipmentWord() >> PrinterCountShift; }

bool PrinterReady(int16_t index) {
  uint8_t status = BiosPrinterStatus(index);
  return (status & PrinterNotBusy) != 0 && (status & PrinterSelected) != 0 &&
         (status & PrinterIoError) == 0;
}

bool PrinterOutOfPaper(int16_t index) {
  return (BiosPrinterStatus(index) & PrinterOutOfPaperBit) != 0;
}

bool CheckPrinter(const char* outOfPaperMessage) {
  if (CountPrinters() == 0) {
    FailCheck(PrinterCheckResult::NoPrinter, "There are NO printer(s) installed!");
    ShowForm();
    return false;
  }
  if (!PrinterReady(LabelForm.PrinterIndex))
    return FailCheck(PrinterCheckResult::NotReady, "Print not ready.");
  if (PrinterOutOfPaper(LabelForm.PrinterIndex))
    return FailCheck(PrinterCheckResult::OutOfPaper, outOfPaperMessage);
  LastCheck = {PrinterCheckResult::Passed, nullptr};
  ClearStatus();
  return true;
}

PrinterCheckOutcome LastPrinterCheck() { return LastCheck; }
