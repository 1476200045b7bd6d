// CSV lists (RFC 4180) through libcsv: each row a record, each field one or more label lines.
// The parser is fed a line and its LF at a time, so that a quoted field may run on over line
// breaks; a line without quotes, or with simple quoted fields only, is split without the parser.

#include <bit>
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
  for (size_t i = 0; i < record.Ends.size(); ++i) {
    for (char c : RecordField(record, i)) {
      if (c != ' ' && c != '\t' && c != '\n') return false;
    }
  }
  return true;
}

// How a line that starts a row went into the record without the parser.
enum class SplitLine { Added, Full, Other };

// Keeps a line that starts a row in the record whole, its fields where they lie in it, when it
// holds no quote or only simple quoted fields: Added, Full when the record would grow past
// MaxRecordBytes, Other (the record as it was) for a line the parser must read.
SplitLine AddSplitLine(ListRecord& record, std::string_view line, char delimiter) {
  if (record.Bytes.size() + line.size() > MaxRecordBytes) return SplitLine::Full;
  const size_t base = record.Bytes.size();
  const size_t fields = record.Ends.size();
  auto keep = [&](const char* bytes, size_t length) {
    const size_t start = base + static_cast<size_t>(bytes - line.data());
    record.Starts.push_back(static_cast<uint32_t>(start));
    record.Ends.push_back(static_cast<uint32_t>(start + length));
  };
  if (IsPlainCsvLine(line)) {
    ForEachPlainCsvField(line, delimiter, keep);
  } else if (!ForEachQuotedCsvField(line, delimiter, keep)) {
    record.Starts.resize(fields);
    record.Ends.resize(fields);
    return SplitLine::Other;
  }
  record.Bytes.append(line);
  return SplitLine::Added;
}

// Ends a bad row: the parser restarted when the row was left open, the header no longer awaited.
ListRead RefuseRow(RecordReader& reader, bool open, ListFault& fault, long line, std::string text) {
  if (open) RestartCsv(reader);
  reader.HeaderLeft = false;
  SetFault(fault, line, std::move(text));
  return ListRead::Bad;
}

// Most bytes of the usual row and its LF: five quoted fields of a whole label line and the
// delimiters.
constexpr size_t UsualRowBytes = size_t{MessageLineCount} * (LabelLineWidth + 3);

// Bytes after a row's start that the usual row's test reads: its words, and a whole label line
// copied from the start of its last field.
constexpr size_t UsualRowWindow = UsualRowBytes + sizeof(uint64_t) + LabelLineWidth;

// The length of the line at start, up to its LF, when it is a line of printable ASCII within the
// first UsualRowBytes bytes, and whether it holds a double quote; 0 otherwise.
size_t FindUsualRowEnd(const char* start, bool& quoted) {
  quoted = false;
  constexpr uint64_t Ones = 0x0101010101010101;
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7F;
  for (size_t at = 0; at < UsualRowBytes; at += sizeof(uint64_t)) {
    const uint64_t word = LoadWord(start + at);
    const uint64_t flags = UnprintableBytes(word);
    // Each byte equal to a double quote gets its high bit set, exactly.
    const uint64_t flipped = word ^ (Ones * '"');
    const uint64_t quotes = ~(((flipped & Low7) + Low7) | flipped | Low7);
    const uint64_t first = flags & (0 - flags);  // the lowest flag alone
    quoted |= (quotes & (first == 0 ? ~uint64_t{0} : first - 1)) != 0;
    if (flags == 0) continue;
    const size_t length = at + static_cast<size_t>(std::countr_zero(flags)) / 8;
    return start[length] == '\n' ? length : 0;
  }
  return 0;
}

}  // namespace

bool TakeUsualRow(RecordReader& reader, LabelText& label) {
  // The lowest flag is the first byte only where the first byte is the lowest.
  if constexpr (std::endian::native != std::endian::little) return false;
  LineReader& lines = reader.Lines;
  if (lines.Decoder != nullptr || lines.Number == 0 || reader.Delimiter == 0 ||
      lines.End - lines.Next < UsualRowWindow) {
    return false;
  }
  const char* const start = lines.Block.data() + lines.Next;
  bool quoted = false;
  const size_t length = FindUsualRowEnd(start, quoted);
  if (length == 0) return false;
  int made = 0;
  bool usual = true;
  auto take = [&](const char* bytes, size_t size) {
    if (!usual || made == MessageLineCount || size == 0 || size > LabelLineWidth ||
        bytes[size - 1] == ' ') {
      usual = false;
      return;
    }
    LabelLine& line = label.Line[made++];
    std::memcpy(line.Chars, bytes, LabelLineWidth);  // past Length unused
    line.Length = static_cast<uint8_t>(size);
  };
  const std::string_view row(start, length);
  if (!quoted) {
    ForEachPlainCsvField(row, reader.Delimiter, take);
  } else if (!ForEachQuotedCsvField(row, reader.Delimiter, take)) {
    usual = false;
  }
  if (!usual) {
    for (int n = 0; n < made; ++n) ClearString(label.Line[n]);
    return false;
  }
  lines.Next += length + 1;
  ++lines.Number;
  return true;
}

void StartCsv(RecordReader& reader) { StartCsvParser(reader.Csv, reader.Delimiter); }

ListRead ReadCsvFields(RecordReader& reader, ListRecord& record, ListFault& fault) {
  ClearRecord(record);
  record.Line = 0;
  record.Breaks = false;
  CsvRow row = {&record};
  size_t rowBytes = 0;
  for (;;) {
    const ListRead read = ReadListLine(reader, fault);
    if (read == ListRead::Stopped) return ListRead::Stopped;
    const bool open = record.Line != 0;  // a quoted field runs on from the line before
    if (read == ListRead::End) {
      if (!open) return ListRead::End;
      return RefuseRow(reader, open, fault, record.Line,
                       "a quoted field not closed before the end of the list");
    }
    const long number = reader.Lines.Number;
    // Without a delimiter given, the first line that is not empty chooses it.
    if (reader.Delimiter == 0 && !reader.Line.empty()) {
      reader.Delimiter = ChooseDelimiter(0, reader.Path, reader.Line);
      RestartCsv(reader);
    }
    if (read == ListRead::Bad) return RefuseRow(reader, open, fault, number, fault.Text);
    if (!open) {
      if (reader.Line.empty()) continue;
      record.Line = number;
    }
    record.Breaks |= open;
    rowBytes += reader.Line.size() + 1;
    if (rowBytes > MaxRecordBytes) {
      return RefuseRow(reader, true, fault, record.Line,
                       "row longer than " + std::to_string(MaxRecordBytes) +
                           " bytes (a quoted field not closed?)");
    }
    const SplitLine split =
        open ? SplitLine::Other : AddSplitLine(record, reader.Line, reader.Delimiter);
    if (split == SplitLine::Full) row.Full = true;
    if (split == SplitLine::Other) {
      std::string syntax = FeedLine(reader, row);
      if (!syntax.empty()) return RefuseRow(reader, false, fault, number, syntax);
      if (!row.Ended) continue;  // a quoted field goes on on the next line
    }
    if (row.Full) {
      return RefuseRow(reader, false, fault, record.Line,
                       "row longer than " + std::to_string(MaxRecordBytes) + " bytes");
    }
    if (IsEmptyRow(record)) {  // an empty row, or one of empty fields only
      ClearRecord(record);
      record.Line = 0;
      record.Breaks = false;
      rowBytes = 0;
      continue;
    }
    return ListRead::Item;
  }
}
