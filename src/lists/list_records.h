#pragma once
// The records of a list, one label each, read from text or CSV one at a time: first the fields
// of a record (the lines of a text record, the cells of a CSV row), then the label they make,
// through the template when there is one.

#include <csv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/label_list.h"
#include "lists/list_encoding.h"
#include "lists/list_fault.h"
#include "lists/list_lines.h"
#include "lists/list_template.h"
#include "printing/label_printing.h"

// Most bytes the fields of one record may hold together; a quoted CSV field that is never closed
// ends here instead of taking in the rest of the list.
inline constexpr size_t MaxRecordBytes = MaxLineBytes;

// The fields of one record, one after the other in Bytes (a line without quotes kept whole, its
// delimiters between its fields).
struct ListRecord {
  std::string Bytes;             // every field's bytes
  std::vector<uint32_t> Starts;  // where each field starts in Bytes
  std::vector<uint32_t> Ends;    // where each field ends in Bytes
  long Line = 0;                 // the line the record starts on
  bool Breaks = false;           // a field may hold line breaks: the record ran over lines
};

// A record reader over an open list.
struct RecordReader {
  LineReader Lines;                          // the list's lines
  ListDecoder Decoder;                       // the conversion into UTF-8, when one is needed
  ListFormat Format = ListFormat::Text;      // text records or CSV rows
  ListCharset Charset = ListCharset::Ascii;  // what non-ASCII characters become
  std::string Path;                          // the list's path, for the delimiter it implies
  std::string Name;                          // the list as its faults name it
  char Delimiter = 0;                        // CSV: the delimiter; 0 until the first line
  bool HeaderLeft = false;                   // CSV: the header row is still to be read
  bool Cut = false;                          // label lines too long are cut instead of refused
  long long CutLines = 0;                    // label lines cut so far
  ListTemplate Template;                     // the form's lines as a template, when active
  std::vector<std::string> Header;           // CSV: the names of the header row's fields
  csv_parser Csv = {};                       // CSV: the parser, fed line by line
  std::string_view Line;                     // the line being read, in the line reader's block
  ListRecord Record;                         // the fields of the record being read
  std::string Merged;                        // a template line merged with the record
};

// Starts reading records at the current offset of descriptor. False with the reason in fault
// (ExitUsage, no file) when the options cannot be used: the template cannot be read or does not
// fit the list, the encoding is unknown.
bool StartRecords(RecordReader& reader, int descriptor, const ListOptions& options,
                  ListFault& fault);

// Reads the next record into label: its label lines, the rest empty. Item for a good record, Bad
// for one that cannot be printed (reading may go on), End, or Stopped: the list cannot be read
// (ExitNoInput), or its header does not fit the template (a field it names is missing, ExitUsage,
// or is there twice, ExitDataError). The fault names the list's file.
ListRead ReadRecord(RecordReader& reader, LabelText& label, ListFault& fault);

// Frees what the reader holds.
void StopRecords(RecordReader& reader);

// Field number i (0-based) of record; empty past the last.
inline std::string_view RecordField(const ListRecord& record, size_t i) {
  if (i >= record.Ends.size()) return {};
  return std::string_view(record.Bytes).substr(record.Starts[i], record.Ends[i] - record.Starts[i]);
}

// Adds a field to the record; false when the record grows past MaxRecordBytes.
inline bool AddRecordField(ListRecord& record, std::string_view field) {
  if (record.Bytes.size() + field.size() > MaxRecordBytes) return false;
  record.Starts.push_back(static_cast<uint32_t>(record.Bytes.size()));
  record.Bytes.append(field);
  record.Ends.push_back(static_cast<uint32_t>(record.Bytes.size()));
  return true;
}

// Empties the record of its fields.
inline void ClearRecord(ListRecord& record) {
  record.Bytes.clear();
  record.Starts.clear();
  record.Ends.clear();
}

// Reads the next line of the list into reader.Line (see ReadLine).
inline ListRead ReadListLine(RecordReader& reader, ListFault& fault) {
  if (TakeBlockLine(reader.Lines, reader.Line)) return ListRead::Item;
  return ReadLine(reader.Lines, reader.Line, fault);
}

// The two formats' field readers, called by ReadRecord: Item when record holds the next
// record's fields (for CSV the header row too, while HeaderLeft is set).
ListRead ReadTextFields(RecordReader& reader, ListRecord& record, ListFault& fault);
ListRead ReadCsvFields(RecordReader& reader, ListRecord& record, ListFault& fault);

// Reads the usual CSV row straight into label, for a list without a template past its header: a
// line whole in the block, past the first, of printable ASCII, of one to five fields that each
// hold one to LabelLineWidth characters not ending with a blank, as they stand or between a pair
// of quotes (a simple quoted field, see ForEachQuotedCsvField). False, with nothing read and
// label left empty, for any other row, which ReadCsvFields takes.
bool TakeUsualRow(RecordReader& reader, LabelText& label);

// A text record straight into label, line by line, for a list without a template.
ListRead ReadTextLabel(RecordReader& reader, LabelText& label, ListFault& fault);

// The error for a text record of lines lines without a template.
std::string TooManyTextLines(size_t lines);
void StartCsv(RecordReader& reader);

// Turns the fields of record into label, through the template when it is active; false with
// what is wrong in fault.
bool MakeLabel(RecordReader& reader, const ListRecord& record, LabelText& label, ListFault& fault);
