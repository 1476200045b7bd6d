// The test label and the label sheet: rows of label positions handed one at a time to the
// language of the selected port, which writes the printer's bytes as the rows come (the text
// language: runs of rows that read alike, in pieces of up to 64 KiB).

#include "form/label_form.h"
#include "labels/label_language.h"
#include "labels/port_languages.h"
#include "platform/counted_string.h"
#include "platform/program_exit.h"
#include "printing/label_printing.h"
#include "transport/printer_device.h"
#include "transport/printer_media.h"

namespace {

// A label whose every line is a whole line of X characters: the test label.
constexpr LabelText MakeTestLabel() {
  LabelText label;
  for (LabelLine& line : label.Line) {
    for (int i = 0; i < LabelLineWidth; ++i) line.Chars[i] = 'X';
    line.Length = LabelLineWidth;
  }
  return label;
}

constexpr LabelText TestLabel = MakeTestLabel();

// Ends the program with the report of a failed printer operation at place, if it failed.
void CheckPrinterResult(const PrinterResult& result, const char* place) {
  if (result.Number != 0) ReportRuntimeError(result.Number, place, result.Reason);
}

// Where a job's bytes go: the printer, a failure reported at the print action's place.
struct PrinterSink {
  const char* Place;
};

// Hands a language's bytes to the printer; a failure ends the program with its report.
void SendToPrinter(void* context, const unsigned char* bytes, int count) {
  const char* place = static_cast<const PrinterSink*>(context)->Place;
  CheckPrinterResult(WritePrinterDevice(bytes, count), place);
}

// Ends the program with the printer's write fault and reason: a job its language cannot make.
void FailPrinter(void* context, const char* reason) {
  ReportRuntimeError(PrinterWriteFault, static_cast<const PrinterSink*>(context)->Place, reason);
}

// The selected port's language, whose cancel text the next job's printer gets on a break and
// whose document format the next job is.
const LabelLanguage& SelectedLanguage() {
  const LabelLanguage& language = PortLanguage(LabelForm.PrinterIndex + 1);
  SetPrinterCancelText(language.CancelText);
  SetPrinterDocumentFormat(language.DocumentFormat);
  return language;
}

// Opens the selected printer; a failure ends the program with its report.
void OpenPrinter(const char* place) {
  CheckPrinterResult(OpenPrinterDevice(LabelForm.PrinterName), place);
}

// Closes the printer; a failure ends the program with its report.
void ClosePrinter(const char* place) { CheckPrinterResult(ClosePrinterDevice(), place); }

}  // namespace

FormRows StartFormRows() {
  FormRows rows = {{}, LabelForm.RowCount};
  for (int n = 0; n < MessageLineCount; ++n)
    AssignString(rows.Label.Line[n], LabelForm.MessageLine[n]);
  return rows;
}

bool NextFormRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<FormRows*>(context);
  if (rows->RowsLeft <= 0) return false;
  --rows->RowsLeft;
  for (int column = 0; column < LabelForm.ColumnCount; ++column) labels[column] = &rows->Label;
  return true;
}

void PrintTestLabel() {
  PrinterSink sink = {"PrintTestLabel"};
  const LabelJob job = {&PortSettings(LabelForm.PrinterIndex + 1),
                        {SendToPrinter, &sink, FailPrinter},
                        &CheckedPrinterMedia()};
  const LabelLanguage& language = SelectedLanguage();
  NamePrinterJob("Stikwell test label");
  OpenPrinter(sink.Place);
  LabelRow row;
  row.Positions = 1;
  row.Labels[0] = &TestLabel;
  row.Test = true;
  language.BeginJob(job);
  language.PutLabelRow(job, row);
  language.EndJob(job);
  ClosePrinter(sink.Place);
}

void PrintLabels() {
  FormRows rows = StartFormRows();
  PrintLabelSheet(NextFormRow, &rows);
}

void PrintLabelSheet(LabelRowSource source, void* context) {
  PrinterSink sink = {"PrintLabels"};
  const LabelJob job = {&PortSettings(LabelForm.PrinterIndex + 1),
                        {SendToPrinter, &sink, FailPrinter},
                        &CheckedPrinterMedia()};
  const LabelLanguage& language = SelectedLanguage();
  OpenPrinter(sink.Place);
  // Positions left of the starting column stay blank; the source fills the rest.
  const int blanks = LabelForm.StartColumn - 1;
  LabelRow row;
  row.Positions = blanks + LabelForm.ColumnCount;
  language.BeginJob(job);
  // The source puts each row's labels in their positions.
  while (source(context, row.Labels + blanks)) language.PutLabelRow(job, row);
  language.EndJob(job);
  ClosePrinter(sink.Place);
}
