// Text lists: records of one to five lines, separated by one or more blank lines.

#include <string>

#include "lists/list_chars.h"
#include "lists/list_records.h"

RecordRead ReadTextRecord(RecordReader& reader, LabelText& label, RecordError& error) {
  int lines = 0;
  bool bad = false;
  for (;;) {
    bool cut = false;
    LineRead read = ReadLine(reader.Lines, reader.Line, cut, error.Text);
    if (read == LineRead::Failed) {
      error.Line = 0;
      return RecordRead::Failed;
    }
    if (read == LineRead::End || (!cut && IsBlankText(reader.Line))) {
      if (lines > 0) return bad ? RecordRead::Bad : RecordRead::Record;
      if (read == LineRead::End) return RecordRead::End;
      continue;
    }
    ++lines;
    if (bad) continue;  // the rest of a bad record is skipped, up to its end
    const long number = reader.Lines.Number;
    if (lines > MessageLineCount) {
      error = {number, "record of more than 5 lines; a label holds 5"};
      bad = true;
    } else if (cut) {
      error = {number, "line longer than " + std::to_string(MaxLineBytes) + " bytes"};
      bad = true;
    } else if (!ConvertLabelLine(reader.Line, reader.Charset, label.Line[lines - 1], error.Text)) {
      error.Line = number;
      bad = true;
    }
  }
}
