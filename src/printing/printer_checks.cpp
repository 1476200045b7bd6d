// Printer checks: is a printer installed, is the selected one ready, does it have paper.

#include "printing/printer_checks.h"

#include "form/label_form.h"
#include "labels/port_languages.h"
#include "transport/bios_printer.h"

namespace {

// Bits 14 and 15 of the equipment word (INT 11h) count the parallel printers.
constexpr int PrinterCountShift = 14;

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

PrinterCheck CheckPrinter(const char* outOfPaperMessage) {
  if (CountPrinters() == 0)
    return {PrinterCheckResult::NoPrinter, "There are NO printer(s) installed!"};
  if (!PrinterReady(LabelForm.PrinterIndex))
    return {PrinterCheckResult::NotReady, "Print not ready."};
  if (PrinterOutOfPaper(LabelForm.PrinterIndex))
    return {PrinterCheckResult::OutOfPaper, outOfPaperMessage};
  return {PrinterCheckResult::Passed, nullptr};
}

PrinterCheck CheckLabelsPrinter() {
  const int positions = LabelForm.StartColumn - 1 + LabelForm.ColumnCount;
  if (!RowFitsStock(PortSettings(LabelForm.PrinterIndex + 1).Paper, positions))
    return {PrinterCheckResult::TooWide, RowTooWide};
  return CheckPrinter(LabelsOutOfPaper);
}
