// CSV lists (RFC 4180) through libcsv: each row a record, each field one or more label lines.
// The parser is fed a line and its LF at a time, so that a quoted field may run on over line
// breaks; a line without quotes is split at its delimiters without the parser.

#include <string>

#include "lists/csv_delimiter.h"
#include "lists/csv_plain.h"
#include "lists/list_chars.h"
#include "lists/list_records.h"

namespace {

// What the callbacks gather of one row.
struct CsvRow {
  ListRecord* Record;  // where the fields go
  bool Ended = false;  // the row's line end came
  bool Full = false;   // the fields grew past MaxRecordBytes
};

// Field callback: keeps the field in the record.
void TakeField(void* bytes, size_t length, void* data) {
  auto* row = static_cast<CsvRow*>(data);
  const std::string_view text(static_cast<const char*>(bytes), bytes == nullptr ? 0 : length);
  if (!AddRecordField(*row->Record, text)) row->Full = true;
}

// Row callback: the LF fed after a line outside quotes ends the row.
void EndRow(int /*c*/, void* data) { static_cast<CsvRow*>(data)->Ended = true; }

// Starts the parser afresh, after a row it could not parse.
void RestartCsv(RecordReader& reader) {
  csv_free(&reader.Csv);
  StartCsv(reader);
}

// Feeds one line and its LF to the parser; empty when it parsed, else what is wrong with its
// quotes.
std::string FeedLine(RecordReader& reader, CsvRow& row) {
  static const char LineEnd = '\n';
  const std::string_view line = reader.Line;
  SetCsvRowEnds(reader.Csv, line);
  // The line's own LF, where it still follows the line in the block, goes with it in one call.
  const char* const end = line.data() + line.size();
  const bool endFollows = end < reader.Lines.Block.data() + reader.Lines.End && *end == LineEnd;
  const size_t fed = line.size() + (endFollows ? 1 : 0);
  if (csv_parse(&reader.Csv, line.data(), fed, TakeField, EndRow, &row) != fed ||
      (!endFollows && csv_parse(&reader.Csv, &LineEnd, 1, TakeField, EndRow, &row) != 1)) {
    const bool memory = csv_error(&reader.Csv) != CSV_EPARSE;
    RestartCsv(reader);
    if (memory) return "out of memory";
    return "a quote inside a field that is not quoted, or text after a closing quote";
  }
  return "";
}

// True when no field of record holds more than blanks and line breaks.
bool IsEmptyRow(const ListRecord& record) {
  for (char c : record.Bytes) {
    if (c != ' ' && c != '\t' && c != '\n') return false;
  }
  return true;
}

// Ends a bad row: the parser restarted when the row was left open, the header no longer awaited.
RecordRead RefuseRow(RecordReader& reader, bool open, RecordError& error, long line,
                     std::string text) {
  if (open) RestartCsv(reader);
  reader.HeaderLeft = false;
  error = {line, std::move(text)};
  return RecordRead::Bad;
}

}  // namespace

void StartCsv(RecordReader& reader) { StartCsvParser(reader.Csv, reader.Delimiter); }

RecordRead ReadCsvFields(RecordReader& reader, ListRecord& record, RecordError& error) {
  record.Bytes.clear();
  record.Ends.clear();
  record.Line = 0;
  record.Breaks = false;
  CsvRow row = {&record};
  size_t rowBytes = 0;
  std::string fault;
  for (;;) {
    const LineRead read = ReadListLine(reader, fault, error);
    if (read == LineRead::Failed) return RecordRead::Failed;
    const bool open = record.Line != 0;  // a quoted field runs on from the line before
    if (read == LineRead::End) {
      if (!open) return RecordRead::End;
      return RefuseRow(reader, open, error, record.Line,
                       "a quoted field not closed before the end of the list");
    }
    const long number = reader.Lines.Number;
    // Without a delimiter given, the first line that is not empty chooses it.
    if (reader.Delimiter == 0 && !reader.Line.empty()) {
      reader.Delimiter = ChooseDelimiter(0, reader.Path, reader.Line);
      RestartCsv(reader);
    }
    if (!fault.empty()) return RefuseRow(reader, open, error, number, fault);
    if (!open) {
      if (reader.Line.empty()) continue;
      record.Line = number;
    }
    record.Breaks |= open;
    rowBytes += reader.Line.size() + 1;
    if (rowBytes > MaxRecordBytes) {
      return RefuseRow(reader, true, error, record.Line,
                       "row longer than " + std::to_string(MaxRecordBytes) +
                           " bytes (a quoted field not closed?)");
    }
    if (!open && IsPlainCsvLine(reader.Line)) {
      ForEachPlainCsvField(reader.Line, reader.Delimiter, [&](const char* bytes, size_t length) {
        if (!AddRecordField(record, std::string_view(bytes, length))) row.Full = true;
      });
    } else {
      std::string syntax = FeedLine(reader, row);
      if (!syntax.empty()) return RefuseRow(reader, false, error, number, syntax);
      if (!row.Ended) continue;  // a quoted field goes on on the next line
    }
    if (row.Full) {
      return RefuseRow(reader, false, error, record.Line,
                       "row longer than " + std::to_string(MaxRecordBytes) + " bytes");
    }
    if (IsEmptyRow(record)) {  // an empty row, or one of empty fields only
      record.Bytes.clear();
      record.Ends.clear();
      record.Line = 0;
      record.Breaks = false;
      rowBytes = 0;
      continue;
    }
    return RecordRead::Record;
  }
}
