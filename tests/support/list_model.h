#pragma once
// A model of the sheet a label list prints, written from the rules of the label grid rather than
// from the program's code, for the list tests in process and end to end.

#include <string>
#include <vector>

// One record of a list: its label lines, line 1 first.
using Record = std::vector<std::string>;

// The sheet the list must print: each record copies times, columns across from start, lines
// padded to 36 per position, CR LF after lines 1 to 4 and LF CR LF after line 5, blank labels
// after the last record.
std::string ModelSheet(const std::vector<Record>& records, int copies, int columns, int start);
