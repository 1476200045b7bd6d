// A list's run: the check of every record, then the sheet of one label per record through the
// form's label sheet code.

#include <cctype>
#include <string>

#include "form/label_form.h"
#include "form/label_geometry.h"
#include "lists/label_list.h"
#include "lists/list_file.h"
#include "lists/list_records.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"

namespace {

// The list while its sheet is printed: the records read again and handed out a row at a time.
struct ListRows {
  RecordReader Reader;               // the second reading of the list
  long long RecordsLeft = 0;         // records the check found that are still to come
  int32_t Copies = 1;                // labels for each record
  int32_t CopiesLeft = 0;            // labels still to come of the last record read
  LabelText Slots[MaxLabelColumns];  // the labels of the row being handed out
  LabelText Carried;                 // the last record of the row before, when it goes on
  const LabelText* Last = nullptr;   // the label of the last position handed out
  LabelText Blank;                   // the label of the positions after the last record
  bool Started = false;              // the sheet began
  bool Changed = false;              // the second reading did not find what the check did
};

// Message for the list as a whole.
std::string FileMessage(const std::string& name, const std::string& text) {
  return name + ": " + text;
}

// Message for one line of the list.
std::string LineMessage(const std::string& name, long line, const std::string& text) {
  return name + ":" + std::to_string(line) + ": " + text;
}

// Reads the next record into slot; false at the end, and when the list has changed since the
// check (a record more, fewer, or bad).
bool ReadNextRecord(ListRows& rows, LabelText& slot) {
  if (rows.RecordsLeft == 0) return false;
  RecordError error;
  if (ReadRecord(rows.Reader, slot, error) != RecordRead::Record) {
    rows.Changed = true;
    rows.RecordsLeft = 0;
    return false;
  }
  --rows.RecordsLeft;
  return true;
}

// Hands out the next row: each record Copies times in a row, blank labels after the last one.
bool NextListRow(void* context, const LabelText* labels[]) {
  auto* rows = static_cast<ListRows*>(context);
  rows->Started = true;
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

// Reads the whole list once, noting every bad record (up to MaxListMessages) in outcome and
// counting the good ones.
long long CheckRecords(const ListFile& file, const ListOptions& options, const std::string& name,
                       Outcome& outcome) {
  RecordReader reader;
  StartRecords(reader, file.Descriptor, options);
  long long records = 0;
  LabelText label;
  RecordError error;
  for (bool reading = true; reading;) {
    switch (ReadRecord(reader, label, error)) {
      case RecordRead::Record:
        ++records;
        break;
      case RecordRead::Bad:
        outcome.Status = ExitDataError;
        outcome.Reasons.push_back(LineMessage(name, error.Line, error.Text));
        if (static_cast<int>(outcome.Reasons.size()) == MaxListMessages) {
          outcome.Reasons.push_back(FileMessage(name, "too many errors; the rest is not checked"));
          reading = false;
        }
        break;
      case RecordRead::Failed:
        outcome = Failure(ExitNoInput, FileMessage(name, error.Text));
        reading = false;
        break;
      case RecordRead::End:
        reading = false;
        break;
    }
  }
  StopRecords(reader);
  return records;
}

// The failure of a list file operation, its reason named after the list.
Outcome NamedFailure(const std::string& name, const Outcome& failed) {
  return Failure(failed.Status, FileMessage(name, failed.Reasons.front()));
}

}  // namespace

ListFormat FormatForPath(const std::string& path) {
  constexpr char Suffix[] = ".csv";
  constexpr size_t SuffixLength = sizeof Suffix - 1;
  if (path.size() < SuffixLength) return ListFormat::Text;
  for (size_t i = 0; i < SuffixLength; ++i) {
    const auto c = static_cast<unsigned char>(path[path.size() - SuffixLength + i]);
    if (std::tolower(c) != Suffix[i]) return ListFormat::Text;
  }
  return ListFormat::Csv;
}

std::string ListName(const std::string& path) { return path == "-" ? "(standard input)" : path; }

ListRun PrintLabelList(const ListOptions& options) {
  const std::string name = ListName(options.Path);
  ListRun run;
  ListFile file;
  Outcome opened = OpenListFile(options.Path, file);
  if (opened.Failed()) {
    run.List = NamedFailure(name, opened);
    return run;
  }
  const long long records = CheckRecords(file, options, name, run.List);
  if (!run.List.Failed() && records == 0)
    run.List = Failure(ExitDataError, FileMessage(name, "no records"));
  if (!run.List.Failed()) {
    Outcome rewound = RewindListFile(file);
    if (rewound.Failed()) run.List = NamedFailure(name, rewound);
  }
  if (!run.List.Failed()) run.Check = CheckPrinter(LabelsOutOfPaper);
  if (run.List.Failed() || run.Check.Result != PrinterCheckResult::Passed) {
    CloseListFile(file);
    return run;
  }
  ListRows rows;
  StartRecords(rows.Reader, file.Descriptor, options);
  rows.RecordsLeft = records;
  rows.Copies = options.Copies;
  PrintLabelSheet(NextListRow, &rows);
  StopRecords(rows.Reader);
  CloseListFile(file);
  if (rows.Started && (rows.Changed || rows.RecordsLeft != 0))
    run.List = Failure(ExitNoInput, FileMessage(name, "changed while its labels were printed"));
  return run;
}
