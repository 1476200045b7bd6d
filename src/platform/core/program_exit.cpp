// The end of the program: every way out goes through the host's one ending procedure, which
// restores the terminal first and refuses to run twice.

#include "platform/program_exit.h"

#include <cstdio>

#include "platform/console_host.h"

namespace {

// Place named in the report when what a printer still held cannot be written at the end.
constexpr const char* EndPlace = "EndProgram";

// Longest report line: "Runtime error NNN at " and the place.
constexpr int ReportLineSize = 160;

// What the ending writes out first, or null.
EndingFlush Flush = nullptr;

}  // namespace

void RegisterEndingFlush(EndingFlush flush) { Flush = flush; }

void EndProgram(int exitCode) {
  // A device still open keeps nothing back: its last chunk goes out before the program ends.
  const char* reason = nullptr;
  int failure = Flush != nullptr ? Flush(reason) : 0;
  if (failure != 0 && exitCode == 0) ReportRuntimeError(failure, EndPlace, reason);
  HostEndProgram(exitCode, nullptr, nullptr);
}

void ReportRuntimeError(int number, const char* place, const char* reason) {
  HostEndPrinting();
  char line[ReportLineSize];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", number, place);
  HostEndProgram(number, line, reason != nullptr && reason[0] != '\0' ? reason : nullptr);
}
