// CSV lists (RFC 4180) through libcsv: each row a record of one to five fields, one field a
// label line. The parser is fed one line at a time, without its line end, and finished at its
// end, so that every row is one line of the file and a quoted field cannot run on into the next
// line.

#include <string>

#include "lists/csv_plain.h"
#include "lists/list_chars.h"
#include "lists/list_records.h"

namespace {

// What the field callbacks gather of one row.
struct CsvRow {
  LabelText* Label;     // where fields 1 to 5 go
  ListCharset Charset;  // what non-ASCII characters become
  bool Header;          // the row is the header: its fields are not checked
  int Fields = 0;       // fields seen so far
  int LastFilled = 0;   // number of the last field that is not blank, 0 for none
  std::string Error;    // the first thing wrong with the row, empty while there is none
};

// Blanks are data in CSV: leading and trailing spaces of a field are kept.
int IsNoSpace(unsigned char /*c*/) { return 0; }

// Field callback: checks field number Fields and keeps it as a label line.
void TakeField(void* bytes, size_t length, void* data) {
  auto* row = static_cast<CsvRow*>(data);
  const int number = ++row->Fields;
  const std::string_view text(static_cast<const char*>(bytes), bytes == nullptr ? 0 : length);
  if (!IsBlankText(text)) row->LastFilled = number;
  if (row->Header || !row->Error.empty()) return;
  if (number > MessageLineCount) {
    if (!IsBlankText(text)) row->Error = "row of more than 5 fields; a label holds 5 lines";
    return;
  }
  std::string error;
  if (!ConvertLabelLine(text, row->Charset, row->Label->Line[number - 1], error))
    row->Error = "field " + std::to_string(number) + ": " + error;
}

// Row callback: the line's end (-1, from csv_fini) ends the row; a CR inside the line, which
// libcsv takes for a row end, is a control character in a field.
void EndRow(int c, void* data) {
  auto* row = static_cast<CsvRow*>(data);
  if (c != -1 && row->Error.empty() && !row->Header)
    row->Error = "field " + std::to_string(row->Fields) + ": control character 0Dh";
}

// Starts the parser afresh, after a row it could not parse.
void RestartCsv(RecordReader& reader) {
  csv_free(&reader.Csv);
  StartCsv(reader);
}

// Parses one line as a row into row, a line without quotes by splitting it at its commas; empty
// when it parsed, else what is wrong with its quotes.
std::string ParseRow(RecordReader& reader, CsvRow& row) {
  const std::string_view line = reader.Line;
  if (IsPlainCsvLine(line)) {
    SplitPlainCsvLine(line, TakeField, EndRow, &row);
    return "";
  }
  if (csv_parse(&reader.Csv, line.data(), line.size(), TakeField, EndRow, &row) != line.size()) {
    const bool memory = csv_error(&reader.Csv) != CSV_EPARSE;
    RestartCsv(reader);
    if (memory) return "out of memory";
    return "a quote inside a field that is not quoted, or text after a closing quote";
  }
  if (csv_fini(&reader.Csv, TakeField, EndRow, &row) != 0) {
    RestartCsv(reader);
    return "a quoted field not closed on its line (a field cannot hold a line break)";
  }
  return "";
}

}  // namespace

void StartCsv(RecordReader& reader) {
  csv_init(&reader.Csv, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&reader.Csv, IsNoSpace);
}

RecordRead ReadCsvRecord(RecordReader& reader, LabelText& label, RecordError& error) {
  for (;;) {
    bool cut = false;
    LineRead read = ReadLine(reader.Lines, reader.Line, cut, error.Text);
    if (read == LineRead::Failed) {
      error.Line = 0;
      return RecordRead::Failed;
    }
    if (read == LineRead::End) return RecordRead::End;
    const long number = reader.Lines.Number;
    if (cut) {
      error = {number, "line longer than " + std::to_string(MaxLineBytes) + " bytes"};
      reader.HeaderLeft = false;
      return RecordRead::Bad;
    }
    CsvRow row = {&label, reader.Charset, reader.HeaderLeft, 0, 0, {}};
    std::string syntax = ParseRow(reader, row);
    if (!syntax.empty()) {
      error = {number, syntax};
      reader.HeaderLeft = false;
      return RecordRead::Bad;
    }
    if (row.LastFilled == 0) continue;  // an empty row, or one of empty fields only
    if (row.Header) {
      reader.HeaderLeft = false;
      continue;
    }
    if (!row.Error.empty()) {
      error = {number, row.Error};
      return RecordRead::Bad;
    }
    return RecordRead::Record;
  }
}
