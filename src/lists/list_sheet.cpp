// A list's run: one reading that checks every record and keeps the labels of those to print in
// a spool, then the sheet of those labels through the form's label sheet code.

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "form/label_form.h"
#include "form/label_geometry.h"
#include "lists/label_list.h"
#include "lists/list_file.h"
#include "lists/list_records.h"
#include "lists/list_spool.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"

namespace {

// The list while its sheet is printed: the labels the check kept, handed out a row at a time.
struct ListRows {
  LabelSpool* Spool = nullptr;       // the labels of the records to print
  int32_t Copies = 1;                // labels for each record
  int32_t CopiesLeft = 0;            // labels still to come of the last record read
  LabelText Slots[MaxLabelColumns];  // the labels of the row being handed out
  LabelText Carried;                 // the last record of the row before, when it goes on
  const LabelText* Last = nullptr;   // the label of the last position handed out
  bool Failed = false;               // the spool could not be read back
  ListFault Fault;                   // why
};

// A fault of the list as a whole, named by name.
ListFault FileFault(const std::string& name, std::string text, int status) {
  ListFault fault;
  fault.File = name;
  SetFault(fault, 0, std::move(text), status);
  return fault;
}

// Reads the next label into slot; false at the end, and when the spool cannot be read.
bool ReadNextRecord(ListRows& rows, LabelText& slot) {
  if (rows.Failed) return false;
  const ListRead read = ReadSpooledLabel(*rows.Spool, slot, rows.Fault);
  rows.Failed = read == ListRead::Stopped;
  return read == ListRead::Item;
}

// Hands out the next row: each record Copies times in a row, blank positions after the last one.
bool NextListRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<ListRows*>(context);
  for (int column = 0; column < LabelForm.ColumnCount; ++column) {
    if (rows->CopiesLeft > 0) {
      if (column == 0) rows->Carried = *rows->Last;
      labels[column] = column == 0 ? &rows->Carried : labels[column - 1];
    } else if (ReadNextRecord(*rows, rows->Slots[column])) {
      rows->CopiesLeft = rows->Copies;
      labels[column] = &rows->Slots[column];
    } else if (column == 0) {
      return false;
    } else {
      // A blank position, as those left of the starting column: a label printer's roll feeds
      // no label for it.
      labels[column] = nullptr;
      continue;
    }
    --rows->CopiesLeft;
    rows->Last = labels[column];
  }
  return true;
}

// True when record number (1-based) is one the range asks for.
bool IsInRange(const RecordRange& range, long long number) {
  return number >= range.From && (range.To == 0 || number <= range.To);
}

// Notes a bad record in outcome; false once MaxListMessages are noted and reading stops.
bool NoteBadRecord(Outcome& outcome, const ListFault& fault) {
  outcome.Status = fault.Status;
  outcome.Reasons.push_back(FaultText(fault));
  if (static_cast<int>(outcome.Reasons.size()) < MaxListMessages) return true;
  outcome.Reasons.push_back(
      FaultText(FileFault(fault.File, "too many errors; the rest is not checked", fault.Status)));
  return false;
}

// Reads the whole list once, noting every bad record (up to MaxListMessages) in outcome,
// keeping the labels of the good ones in the range in spool; returns the good records counted.
long long CheckRecords(RecordReader& reader, const ListOptions& options, LabelSpool& spool,
                       Outcome& outcome) {
  long long records = 0;
  LabelText label;
  ListFault fault;
  for (;;) {
    switch (ReadRecord(reader, label, fault)) {
      case ListRead::Item:
        ++records;
        if (!outcome.Failed() && IsInRange(options.Records, records) &&
            !SpoolLabel(spool, label, fault)) {
          fault.File = reader.Name;
          outcome = FaultOutcome(fault);
          return records;
        }
        break;
      case ListRead::Bad:
        if (!NoteBadRecord(outcome, fault)) return records;
        break;
      case ListRead::Stopped:
        outcome = FaultOutcome(fault);
        return records;
      case ListRead::End:
        return records;
    }
  }
}

// The text of a range for messages: "N", "N-" or "N-M".
std::string ShowRange(const RecordRange& range) {
  std::string text = std::to_string(range.From) + "-";
  if (range.To != 0) text += std::to_string(range.To);
  if (range.To == range.From) text = std::to_string(range.From);
  return text;
}

// Reads and checks the list into spool; the outcome of the check.
Outcome CheckList(const ListOptions& options, const std::string& name, LabelSpool& spool,
                  long long& cutLines) {
  ListFile file;
  ListFault fault;
  if (!OpenListFile(options.Path, file, fault)) return FaultOutcome(fault);
  RecordReader reader;
  Outcome outcome;
  if (!StartRecords(reader, file.Descriptor, options, fault)) {
    outcome = FaultOutcome(fault);
  } else {
    const long long records = CheckRecords(reader, options, spool, outcome);
    if (!outcome.Failed() && records == 0)
      outcome = FaultOutcome(FileFault(name, "no records", ExitDataError));
    if (!outcome.Failed() && options.Records.From > records) {
      outcome = FaultOutcome(FileFault(name,
                                       "--records " + ShowRange(options.Records) +
                                           ": the list has " + std::to_string(records) +
                                           (records == 1 ? " record" : " records"),
                                       ExitUsage));
    }
  }
  cutLines = reader.CutLines;
  StopRecords(reader);
  CloseListFile(file);
  return outcome;
}

// The notice of cut label lines, or empty when none was cut.
std::string CutNotice(const std::string& name, long long cutLines) {
  if (cutLines == 0) return {};
  return FaultText(FileFault(name,
                             std::to_string(cutLines) + " label line" + (cutLines == 1 ? "" : "s") +
                                 " cut to " + std::to_string(LabelLineWidth) + " characters",
                             0));
}

// Prints the rows of a list's sheet on the selected port.
void SendRowsToPrinter(void* /*context*/, LabelRowSource source, void* rows) {
  PrintLabelSheet(source, rows);
}

// Reads and checks the list once, then (after the printer check when checkPrinter is set) hands
// the rows of its labels to use; nothing is handed out unless every record is good.
ListRun HandOutList(const ListOptions& options, ListRowsDrawer use, void* context,
                    bool checkPrinter) {
  const std::string name = ListName(options.Path);
  LabelSpool spool;
  long long cutLines = 0;
  ListRun run;
  run.List = CheckList(options, name, spool, cutLines);
  ListFault fault;
  if (!run.List.Failed() && !RewindSpool(spool, fault)) {
    fault.File = name;
    run.List = FaultOutcome(fault);
  }
  if (!run.List.Failed() && checkPrinter) run.Check = CheckLabelsPrinter();
  if (run.List.Failed() || run.Check.Result != PrinterCheckResult::Passed) {
    CloseSpool(spool);
    return run;
  }
  run.Notice = CutNotice(name, cutLines);
  ListRows rows;
  rows.Spool = &spool;
  rows.Copies = options.Copies;
  use(context, NextListRow, &rows);
  CloseSpool(spool);
  if (rows.Failed) {
    rows.Fault.File = name;
    run.List = FaultOutcome(rows.Fault);
  }
  return run;
}

}  // namespace

bool HasSuffix(const std::string& path, const char* suffix) {
  const size_t length = std::strlen(suffix);
  if (path.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(path[path.size() - length + i]);
    if (std::tolower(c) != suffix[i]) return false;
  }
  return true;
}

ListFormat FormatForPath(const std::string& path) {
  return HasSuffix(path, ".csv") || HasSuffix(path, ".tsv") ? ListFormat::Csv : ListFormat::Text;
}

std::string ListName(const std::string& path) { return path == "-" ? "(standard input)" : path; }

ListRun PrintLabelList(const ListOptions& options) {
  return HandOutList(options, SendRowsToPrinter, nullptr, true);
}

ListRun DrawLabelList(const ListOptions& options, ListRowsDrawer draw, void* context) {
  return HandOutList(options, draw, context, false);
}

long long ListRowsRecordCount(const void* rows) {
  return static_cast<const ListRows*>(rows)->Spool->Labels;
}
