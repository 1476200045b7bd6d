// Printer checks: is a printer installed, is the selected one ready, does it have paper.

#include "printing/printer_checks.h"

#include "form/label_form.h"
#include "labels/port_languages.h"
#include "transport/bios_printer.h"

namespace {

// Bits 14 and 15 of the equipment word (INT 11h) count the parallel printers.
constexpr int PrinterCountShift = 14;

// True when the port's language cannot draw its labels (its drawing module or its font is
// missing): the printer is not ready for them, whatever it says itself.
bool PortCannotDraw(int port) {
  const LabelLanguage& language = PortLanguage(port);
  int status = 0;
  return language.DrawingProblem != nullptr &&
         language.DrawingProblem(PortSettings(port), status) != nullptr;
}

}  // namespace

int CountPrinters() { return BiosEquipmentWord() >> PrinterCountShift; }

bool PrinterReady(uint8_t status) {
  return (status & PrinterNotBusy) != 0 && (status & PrinterSelected) != 0 &&
         (status & PrinterIoError) == 0;
}

bool PrinterOutOfPaper(uint8_t status) { return (status & PrinterOutOfPaperBit) != 0; }

PrinterCheck CheckPrinter(const char* outOfPaperMessage) {
  if (CountPrinters() == 0)
    return {PrinterCheckResult::NoPrinter, "There are NO printer(s) installed!"};
  if (PortCannotDraw(LabelForm.PrinterIndex + 1))
    return {PrinterCheckResult::NotReady, "Print not ready."};
  // Asked once, readiness judged before paper: each question may cost the printer a connection
  // and its wait for an answer, and two answers could disagree.
  const uint8_t status = BiosPrinterStatus(LabelForm.PrinterIndex);
  if (!PrinterReady(status)) return {PrinterCheckResult::NotReady, "Print not ready."};
  if (PrinterOutOfPaper(status)) return {PrinterCheckResult::OutOfPaper, outOfPaperMessage};
  return {PrinterCheckResult::Passed, nullptr};
}

PrinterCheck CheckLabelsPrinter() {
  const int positions = LabelForm.StartColumn - 1 + LabelForm.ColumnCount;
  if (!RowFitsStock(PortSettings(LabelForm.PrinterIndex + 1).Paper, positions))
    return {PrinterCheckResult::TooWide, RowTooWide};
  return CheckPrinter(LabelsOutOfPaper);
}
