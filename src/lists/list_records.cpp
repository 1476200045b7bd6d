// Reading records whatever the list's format.

#include "lists/list_records.h"

void StartRecords(RecordReader& reader, int descriptor, const ListOptions& options) {
  StartLines(reader.Lines, descriptor);
  reader.Format = options.Format;
  reader.Charset = options.Charset;
  reader.HeaderLeft = options.Format == ListFormat::Csv && options.Header;
  if (reader.Format == ListFormat::Csv) StartCsv(reader);
}

RecordRead ReadRecord(RecordReader& reader, LabelText& label, RecordError& error) {
  for (MessageText& line : label.Line) ClearString(line);
  error.Line = 0;
  error.Text.clear();
  if (reader.Format == ListFormat::Csv) return ReadCsvRecord(reader, label, error);
  return ReadTextRecord(reader, label, error);
}

void StopRecords(RecordReader& reader) {
  if (reader.Format == ListFormat::Csv) csv_free(&reader.Csv);
}
