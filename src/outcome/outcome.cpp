// The one report of a failure at the edge, on standard error.

#include "outcome/outcome.h"

#include <cstdio>
#include <utility>

Outcome Failure(int status, std::string reason) { return {status, {std::move(reason)}}; }

int ReportOutcome(const Outcome& outcome) {
  for (const std::string& reason : outcome.Reasons)
    std::fprintf(stderr, "stikwell: %s\n", reason.c_str());
  if (outcome.Status == ExitUsage) std::fputs("Try 'stikwell --help'.\n", stderr);
  // A report that cannot be written has nowhere else to go; the status still tells.
  std::fflush(stderr);
  return outcome.Status;
}
