// Text lists: records of lines, separated by one or more blank lines; each line is one field.

#include <string>

#include "lists/list_chars.h"
#include "lists/list_records.h"

RecordRead ReadTextFields(RecordReader& reader, ListRecord& record, RecordError& error) {
  record.Bytes.clear();
  record.Ends.clear();
  bool bad = false;
  std::string fault;
  for (;;) {
    LineRead read = ReadLine(reader.Lines, reader.Line, fault, error.Text);
    if (read == LineRead::Failed) {
      error.Line = 0;
      return RecordRead::Failed;
    }
    if (read == LineRead::End || (fault.empty() && IsBlankText(reader.Line))) {
      if (bad) return RecordRead::Bad;
      if (!record.Ends.empty()) return RecordRead::Record;
      if (read == LineRead::End) return RecordRead::End;
      continue;
    }
    const long number = reader.Lines.Number;
    if (record.Ends.empty() && !bad) record.Line = number;
    if (bad) continue;  // the rest of a bad record is skipped, up to its end
    if (!fault.empty()) {
      error = {number, fault};
      bad = true;
    } else if (!AddRecordField(record, reader.Line)) {
      error = {number, "record longer than " + std::to_string(MaxRecordBytes) + " bytes"};
      bad = true;
    }
  }
}
