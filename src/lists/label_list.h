#pragma once
// Label lists: one label per record of a text or CSV file, the whole list checked first, then
// printed through the label sheet of the form.

#include <cstdint>
#include <string>

#include "outcome/outcome.h"
#include "printing/printer_checks.h"

// How the records of a list are written.
enum class ListFormat { Text, Csv };

// What a character outside printable ASCII becomes.
enum class ListCharset { Ascii, Cp437 };

// Most messages one check reports before it gives up on the rest of the list.
inline constexpr int MaxListMessages = 10;

// The list to print and how to read it.
struct ListOptions {
  std::string Path;                          // the list file; "-" is standard input
  ListFormat Format = ListFormat::Text;      // text records or CSV rows
  bool Header = false;                       // CSV: the first row names the fields
  ListCharset Charset = ListCharset::Ascii;  // non-ASCII refused, or printed as code page 437
  int32_t Copies = 1;                        // labels in a row for each record, 1..99999
};

// How a list run ended: the list's outcome (ExitDataError when it holds something invalid,
// ExitNoInput when it cannot be read, its reasons "FILE:LINE: TEXT" or "FILE: TEXT"), and, for a
// good list, what the printer check found.
struct ListRun {
  Outcome List;
  PrinterCheck Check = {PrinterCheckResult::Passed, nullptr};
};

// The format a list file's name implies: CSV when it ends in ".csv" in any case, else text.
ListFormat FormatForPath(const std::string& path);

// The name messages give the list: its path, or "(standard input)" for "-".
std::string ListName(const std::string& path);

// Reads and checks the whole list, then checks the printer and prints one label per record,
// Copies times each, with the form's columns, start and port through PrintLabelSheet. Nothing is
// printed, and the printer is not checked, unless every record is good.
ListRun PrintLabelList(const ListOptions& options);
