#pragma once
// The one shape of a fault in reading a list, and of how a read of it ended: every reader of the
// room (lines, records, the spool) answers with a ListRead and, unless it read an item or the end,
// a ListFault; the run turns a fault into its Outcome at the edge.

#include <string>
#include <utility>

#include "outcome/outcome.h"

// What is wrong, and where: the list's file as messages name it (empty for a fault of the
// options that set the reading up), the line (0 for none in particular), the text, and the exit
// status a run that stops on it ends with.
struct ListFault {
  std::string File;
  long Line = 0;
  std::string Text;
  int Status = ExitDataError;
};

// How a read ended: the next item (a line, a record, a label), a bad one (reading may go on after
// it), the end of the list, or a fault that stops the reading.
enum class ListRead { Item, Bad, End, Stopped };

// Sets fault to text at line (0: none) with status.
inline void SetFault(ListFault& fault, long line, std::string text, int status = ExitDataError) {
  fault.Line = line;
  fault.Text = std::move(text);
  fault.Status = status;
}

// The fault as its one line: "FILE:LINE: TEXT", "FILE: TEXT" without a line, "TEXT" without a
// file.
std::string FaultText(const ListFault& fault);

// The fault as the outcome of a run: its status and its line.
Outcome FaultOutcome(const ListFault& fault);
