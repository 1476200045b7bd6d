#pragma once
// Label lists: one label per record of a text or CSV file, the whole list checked first, then
// printed through the label sheet of the form.

#include <cstdint>
#include <string>

#include "form/label_geometry.h"
#include "outcome/outcome.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"

// How the records of a list are written.
enum class ListFormat { Text, Csv };

// What a character outside printable ASCII becomes: refused, its code page 437 byte, or itself
// in UTF-8 (for zpl and pdf ports, whose languages take Unicode text).
enum class ListCharset { Ascii, Cp437, Utf8 };

// The records of a list to print: From to To, 1-based, counted after the header; To 0 is the
// last record.
struct RecordRange {
  long long From = 1;
  long long To = 0;
};

// Most messages one check reports before it gives up on the rest of the list.
inline constexpr int MaxListMessages = 10;

// The list to print and how to read it.
struct ListOptions {
  std::string Path;                          // the list file; "-" is standard input
  ListFormat Format = ListFormat::Text;      // text records or CSV rows
  bool Header = false;                       // CSV: the first row names the fields
  ListCharset Charset = ListCharset::Ascii;  // non-ASCII refused, or printed as code page 437
  int32_t Copies = 1;                        // labels in a row for each record, 1..99999
  char Delimiter = 0;                        // CSV: the field delimiter; 0 chooses it
  std::string Encoding;                      // the list's encoding; empty for UTF-8
  RecordRange Records;                       // the records to print
  bool Cut = false;                          // label lines too long are cut, not refused
  std::string Template[MessageLineCount];    // the form's message lines, a template when they
                                             // hold a field reference
  bool LinesGiven = false;                   // --line1..--line5 set some of those lines
};

// How a list run ended: the list's outcome (ExitUsage when the template or the range does not
// fit the list, ExitDataError when it holds something invalid, ExitNoInput when it cannot be
// read, its reasons "FILE:LINE: TEXT" or "FILE: TEXT"), and, for a good list, what the printer
// check found and what is to be said of it anyway: how many label lines were cut.
struct ListRun {
  Outcome List;
  PrinterCheck Check = {PrinterCheckResult::Passed, nullptr};
  std::string Notice;
};

// The format a list file's name implies: CSV when it ends in ".csv" or ".tsv" in any case, else
// text.
ListFormat FormatForPath(const std::string& path);

// The name messages give the list: its path, or "(standard input)" for "-".
std::string ListName(const std::string& path);

// True when path ends in suffix (".csv"), in any case.
bool HasSuffix(const std::string& path, const char* suffix);

// The range "N", "N-" or "N-M" (records N, N to the last, N to M); false for anything else.
bool ParseRecordRange(const std::string& text, RecordRange& range);

// Reads and checks the whole list once, keeping its labels in a spool, then checks the printer
// and prints one label per record in the range, Copies times each, with the form's columns,
// start and port through PrintLabelSheet. Nothing is printed, and the printer is not checked,
// unless every record is good.
ListRun PrintLabelList(const ListOptions& options);

// Takes the rows of a list's labels: calls source(rows, labels) for each row it wants, as the
// label sheet does, and may stop before the last.
using ListRowsDrawer = void (*)(void* context, LabelRowSource source, void* rows);

// Reads and checks the whole list as PrintLabelList does, then hands its rows to draw instead of
// a printer: the printer is neither checked nor opened. Nothing is handed out unless every record
// is good.
ListRun DrawLabelList(const ListOptions& options, ListRowsDrawer draw, void* context);

// The records that a list's rows (as handed to a ListRowsDrawer) hold, each Copies times.
long long ListRowsRecordCount(const void* rows);
