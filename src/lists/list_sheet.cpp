// A list's run: one reading that checks every record and keeps the labels of those to print in
// a spool, then the sheet of those labels through the form's label sheet code.

#include <cctype>
#include <cstring>
#include <string>

#include "app/label_form.h"
#include "lists/label_list.h"
#include "lists/list_file.h"
#include "lists/list_records.h"
#include "lists/list_spool.h"
#include "printing/label_printing.h"

namespace {

// The list while its sheet is printed: the labels the check kept, handed out a row at a time.
struct ListRows {
  LabelSpool* Spool = nullptr;       // the labels of the records to print
  int32_t Copies = 1;                // labels for each record
  int32_t CopiesLeft = 0;            // labels still to come of the last record read
  LabelText Slots[MaxLabelColumns];  // the labels of the row being handed out
  LabelText Carried;                 // the last record of the row before, when it goes on
  const LabelText* Last = nullptr;   // the label of the last position handed out
  LabelText Blank;                   // the label of the positions after the last record
  std::string Error;                 // why the spool could not be read back, or empty
};

// Message for the list as a whole.
std::string FileMessage(const std::string& name, const std::string& text) {
  return name + ": " + text;
}

// Message for one line of the list.
std::string LineMessage(const std::string& name, long line, const std::string& text) {
  return name + ":" + std::to_string(line) + ": " + text;
}

// Reads the next label into slot; false at the end, and when the spool cannot be read.
bool ReadNextRecord(ListRows& rows, LabelText& slot) {
  if (!rows.Error.empty()) return false;
  return ReadSpooledLabel(*rows.Spool, slot, rows.Error) == SpoolRead::Label;
}

// Hands out the next row: each record Copies times in a row, blank labels after the last one.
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
      labels[column] = &rows->Blank;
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
bool NoteBadRecord(ListOutcome& outcome, const std::string& name, const RecordError& error) {
  outcome.Status = 65;
  outcome.Messages.push_back(LineMessage(name, error.Line, error.Text));
  if (static_cast<int>(outcome.Messages.size()) < MaxListMessages) return true;
  outcome.Messages.push_back(FileMessage(name, "too many errors; the rest is not checked"));
  return false;
}

// Reads the whole list once, noting every bad record (up to MaxListMessages) in outcome,
// keeping the labels of the good ones in the range in spool; returns the good records counted.
long long CheckRecords(RecordReader& reader, const ListOptions& options, const std::string& name,
                       LabelSpool& spool, ListOutcome& outcome) {
  long long records = 0;
  LabelText label;
  RecordError error;
  std::string spoolError;
  for (;;) {
    switch (ReadRecord(reader, label, error)) {
      case RecordRead::Record:
        ++records;
        if (outcome.Status == 0 && IsInRange(options.Records, records) &&
            !SpoolLabel(spool, label, spoolError)) {
          outcome = {66, {FileMessage(name, spoolError)}, {}};
          return records;
        }
        break;
      case RecordRead::Bad:
        if (!NoteBadRecord(outcome, name, error)) return records;
        break;
      case RecordRead::Refused:
        outcome = {64, {LineMessage(name, error.Line, error.Text)}, {}};
        return records;
      case RecordRead::Failed:
        outcome = {66, {FileMessage(name, error.Text)}, {}};
        return records;
      case RecordRead::End:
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
ListOutcome CheckList(const ListOptions& options, const std::string& name, LabelSpool& spool,
                      long long& cutLines) {
  ListFile file;
  std::string error;
  if (!OpenListFile(options.Path, file, error)) return {66, {FileMessage(name, error)}, {}};
  RecordReader reader;
  ListOutcome outcome;
  if (!StartRecords(reader, file.Descriptor, options, error)) {
    outcome = {64, {error}, {}};
  } else {
    const long long records = CheckRecords(reader, options, name, spool, outcome);
    if (outcome.Status == 0 && records == 0) outcome = {65, {FileMessage(name, "no records")}, {}};
    if (outcome.Status == 0 && options.Records.From > records) {
      outcome = {64,
                 {FileMessage(name, "--records " + ShowRange(options.Records) + ": the list has " +
                                        std::to_string(records) +
                                        (records == 1 ? " record" : " records"))},
                 {}};
    }
  }
  cutLines = reader.CutLines;
  StopRecords(reader);
  CloseListFile(file);
  return outcome;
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

ListOutcome PrintLabelList(const ListOptions& options) {
  const std::string name = ListName(options.Path);
  LabelSpool spool;
  long long cutLines = 0;
  ListOutcome outcome = CheckList(options, name, spool, cutLines);
  std::string error;
  if (outcome.Status == 0 && !RewindSpool(spool, error))
    outcome = {66, {FileMessage(name, error)}, {}};
  if (outcome.Status != 0) {
    CloseSpool(spool);
    return outcome;
  }
  if (cutLines > 0) {
    outcome.Notice = FileMessage(name, std::to_string(cutLines) + " label line" +
                                           (cutLines == 1 ? "" : "s") + " cut to 34 characters");
  }
  ListRows rows;
  rows.Spool = &spool;
  rows.Copies = options.Copies;
  PrintLabelSheet(NextListRow, &rows);
  CloseSpool(spool);
  if (!rows.Error.empty()) outcome = {66, {FileMessage(name, rows.Error)}, {}};
  return outcome;
}
