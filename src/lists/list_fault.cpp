// A list's fault as the line that reports it.

#include "lists/list_fault.h"

std::string FaultText(const ListFault& fault) {
  if (fault.File.empty()) return fault.Text;
  if (fault.Line == 0) return fault.File + ": " + fault.Text;
  return fault.File + ":" + std::to_string(fault.Line) + ": " + fault.Text;
}

Outcome FaultOutcome(const ListFault& fault) { return Failure(fault.Status, FaultText(fault)); }
