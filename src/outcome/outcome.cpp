// The one report of a failure at the edge, on standard error, with the user's bytes escaped.

#include "outcome/outcome.h"

#include <cstdio>
#include <utility>

#include "base/utf8.h"

Outcome Failure(int status, std::string reason) { return {status, {std::move(reason)}}; }

std::string ShownText(std::string_view text) {
  std::string shown(text.size() * 4 + 1, '\0');
  shown.resize(EscapeControls(text, shown.data(), shown.size()));
  return shown;
}

int ReportOutcome(const Outcome& outcome) {
  for (const std::string& reason : outcome.Reasons)
    std::fprintf(stderr, "stikwell: %s\n", ShownText(reason).c_str());
  if (outcome.Status == ExitUsage) std::fputs("Try 'stikwell --help'.\n", stderr);
  // A report that cannot be written has nowhere else to go; the status still tells.
  std::fflush(stderr);
  return outcome.Status;
}
