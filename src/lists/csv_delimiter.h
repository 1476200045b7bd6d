#pragma once
// The field delimiter of a CSV list, when none is given: what the file's name and first line
// show of how it was written.

#include <string>
#include <string_view>

// The delimiter: given when it is not 0; else tab for a name ending in ".tsv"; else ';' when
// firstLine has more semicolons than commas outside quotes (the spreadsheet default of many
// locales); else ','.
char ChooseDelimiter(char given, const std::string& path, std::string_view firstLine);
