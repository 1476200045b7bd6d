#pragma once
// CSV lines without quotes, split at their commas without the parser: RFC 4180 gives exactly
// those fields, and a differential fuzz target holds this to what libcsv makes of the same line.

#include <cstddef>
#include <string_view>

// libcsv's callbacks: one for each field (its bytes and length), one at the end of a row.
using CsvFieldTaker = void (*)(void* bytes, size_t length, void* data);
using CsvRowEnder = void (*)(int c, void* data);

// True when line holds no double quote and no CR, so that its fields are what lies between its
// commas.
bool IsPlainCsvLine(std::string_view line);

// Calls takeField for each field of a plain line and endRow(-1, data) after the last, as
// csv_parse and csv_fini do for it under CSV_STRICT with no blanks trimmed; an empty line is no
// row and calls neither.
void SplitPlainCsvLine(std::string_view line, CsvFieldTaker takeField, CsvRowEnder endRow,
                       void* data);
