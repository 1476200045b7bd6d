#pragma once
// The one model of the sheets the printer must receive, written from the rules of the label grid
// (the label's geometry) rather than from the program's code, for the tests in process and end to
// end and for the benchmarks.

#include <string>
#include <vector>

// One label: its lines, line 1 first; missing lines are empty. Or, before a template is merged,
// one record of a list: its fields.
using Record = std::vector<std::string>;

// One row of labels in the pieces of the label grid, line by line: start - 1 blank positions, then
// each of labels in its position, every line cut or padded to a label line's width and every
// position padded to the pitch, then the line end: CR LF after lines 1 to 4 and LF CR LF after
// line 5.
std::vector<std::string> ModelRowPieces(const std::vector<Record>& labels, int start);

// One row of labels: its pieces one after the other.
std::string ModelRow(const std::vector<Record>& labels, int start);

// The form's sheet: rows label rows of columns copies of label from position start.
std::string ModelFormSheet(const Record& label, int columns, int start, int rows);

// The test label: one label of X characters at the left edge.
std::string ModelTestLabel();

// The sheet a list must print: each record copies times, columns across from start, blank labels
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
