#pragma once
// A model of the sheet a label list prints, written from the rules of the label grid and of
// templates rather than from the program's code, for the list tests in process and end to end.

#include <string>
#include <vector>

// One record of a list: its label lines, line 1 first; or, before a template is merged, its
// fields.
using Record = std::vector<std::string>;

// The sheet the list must print: each record copies times, columns across from start, lines
// padded to 36 per position, CR LF after lines 1 to 4 and LF CR LF after line 5, blank labels
// after the last record.
std::string ModelSheet(const std::vector<Record>& records, int copies, int columns, int start);

// The labels of records merged into the five template lines: {N} is field N, {Name} the field
// whose header is Name (exactly, else ignoring case), {{ and }} braces; each merged line is split
// at its line breaks, and lines that are blank are left out.
std::vector<Record> ModelMerge(const std::vector<Record>& records,
                               const std::vector<std::string>& lines,
                               const std::vector<std::string>& header = {});

// The labels of records without a template: each field's lines in turn, trailing blanks of each
// line and blank lines after the last filled one left out.
std::vector<Record> ModelFieldLines(const std::vector<Record>& records);
