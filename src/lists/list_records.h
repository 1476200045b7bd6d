#pragma once
// The records of a list, one label each, read from text or CSV one at a time.

#include <csv.h>

#include <string>
#include <string_view>

#include "lists/label_list.h"
#include "lists/list_lines.h"
#include "printing/label_printing.h"

// A record reader over an open list.
struct RecordReader {
  LineReader Lines;                          // the list's lines
  ListFormat Format = ListFormat::Text;      // text records or CSV rows
  ListCharset Charset = ListCharset::Ascii;  // what non-ASCII characters become
  bool HeaderLeft = false;                   // CSV: the header row is still to be skipped
  csv_parser Csv = {};                       // CSV: the parser, fed one line at a time
  std::string_view Line;                     // the line being read, in the line reader's block
};

// How reading a record ended: a good record, a bad one (reading may go on after it), the end of
// the list, or a read failure.
enum class RecordRead { Record, Bad, End, Failed };

// What is wrong with a bad record, or why reading failed (Line 0: no line in particular).
struct RecordError {
  long Line = 0;
  std::string Text;
};

// Starts reading records at the current offset of descriptor.
void StartRecords(RecordReader& reader, int descriptor, const ListOptions& options);

// Reads the next record into label: lines or fields 1 to 5, the rest empty.
RecordRead ReadRecord(RecordReader& reader, LabelText& label, RecordError& error);

// Frees what the reader holds.
void StopRecords(RecordReader& reader);

// The two formats' readers, called by ReadRecord.
RecordRead ReadTextRecord(RecordReader& reader, LabelText& label, RecordError& error);
RecordRead ReadCsvRecord(RecordReader& reader, LabelText& label, RecordError& error);
void StartCsv(RecordReader& reader);
