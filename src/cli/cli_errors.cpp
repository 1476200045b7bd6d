// The one report of an error at the edge, on standard error.

#include "cli/cli_errors.h"

#include <cstdio>
#include <utility>

#include "cli/message_text.h"

CliError MakeError(int status, std::string text) { return {status, std::move(text)}; }

int ReportError(const CliError& error) {
  std::fprintf(stderr, "stikwell: %s\n", EscapeMessageText(error.Text).c_str());
  if (error.Status == ExitUsage) std::fputs("Try 'stikwell --help'.\n", stderr);
  std::fflush(stderr);
  return error.Status;
}
