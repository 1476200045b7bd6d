// Text lists: records of lines, separated by one or more blank lines; each line is one field, or
// without a template one label line, converted as it is read.

#include <string>

#include "lists/list_chars.h"
#include "lists/list_records.h"

RecordRead ReadTextFields(RecordReader& reader, ListRecord& record, RecordError& error) {
  record.Bytes.clear();
  record.Ends.clear();
  bool bad = false;
  std::string fault;
  for (;;) {
    const LineRead read = ReadListLine(reader, fault, error);
    if (read == LineRead::Failed) return RecordRead::Failed;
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

RecordRead ReadTextLabel(RecordReader& reader, LabelText& label, RecordError& error) {
  int lines = 0;
  bool bad = false;
  long first = 0;
  std::string fault;
  for (;;) {
    const LineRead read = ReadListLine(reader, fault, error);
    if (read == LineRead::Failed) return RecordRead::Failed;
    if (read == LineRead::End || (fault.empty() && IsBlankText(reader.Line))) {
      if (lines > MessageLineCount && !bad) {
        error = {first + MessageLineCount, TooManyTextLines(lines)};
        bad = true;
      }
      if (lines > 0) return bad ? RecordRead::Bad : RecordRead::Record;
      if (read == LineRead::End) return RecordRead::End;
      continue;
    }
    const long number = reader.Lines.Number;
    if (++lines == 1) first = number;
    if (bad || lines > MessageLineCount) continue;  // the rest of a bad record is skipped
    int characters = 0;
    const LineFit fit = fault.empty()
                            ? ConvertLabelLine(reader.Line, reader.Charset, reader.Cut,
                                               label.Line[lines - 1], characters, error.Text)
                            : LineFit::Bad;
    if (fit == LineFit::Fits) continue;
    if (fit == LineFit::Cut) {
      ++reader.CutLines;
      continue;
    }
    if (!fault.empty()) error.Text = fault;
    if (fit == LineFit::TooLong) error.Text = TooLongText(characters);
    error.Line = number;
    bad = true;
  }
}
