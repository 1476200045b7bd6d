#pragma once
// CSV lines without quotes, split at their delimiters without the parser: RFC 4180 gives exactly
// those fields, and a differential fuzz target holds this to what libcsv makes of the same line.

#include <csv.h>

#include <cstddef>
#include <string_view>

// libcsv's callbacks: one for each field (its bytes and length), one at the end of a row.
using CsvFieldTaker = void (*)(void* bytes, size_t length, void* data);
using CsvRowEnder = void (*)(int c, void* data);

// Sets parser up as the CSV reader uses it: strict, blanks kept as data, fields split at
// delimiter (',' when it is 0); SetCsvRowEnds before each line then makes only LF end a row.
void StartCsvParser(csv_parser& parser, char delimiter);

// Before line is fed to parser: a CR in it is made a character of its field, not a row end. The
// parser's own test of row ends costs less than a callback for every character, so the
// callback is set only for a line that holds a CR.
void SetCsvRowEnds(csv_parser& parser, std::string_view line);

// True when line holds no double quote, so that its fields are what lies between its
// delimiters.
bool IsPlainCsvLine(std::string_view line);

// Calls takeField for each field of a plain line and endRow('\n', data) after the last, as
// csv_parse does for the line and its LF under StartCsvParser;
// an empty line is no row and calls neither.
void SplitPlainCsvLine(std::string_view line, char delimiter, CsvFieldTaker takeField,
                       CsvRowEnder endRow, void* data);
