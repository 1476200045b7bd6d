// The kept reason of a printer failure and its line on standard error at the program's end.

#include "platform/core/printer_reason.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Longest reason kept.
constexpr int ReasonSize = 320;

// The reason and whether its line is arranged for.
struct PrinterReasonState {
  char Text[ReasonSize] = {};
  bool Arranged = false;
};

PrinterReasonState Reason;

// Writes the kept reason to standard error, after the report line of the ending program.
void SayPrinterReason() {
  if (Reason.Text[0] == '\0') return;
  char line[ReasonSize + 16];
  int length = std::snprintf(line, sizeof line, "stikwell: %s\n", Reason.Text);
  if (length > 0) {
    ssize_t ignored = write(STDERR_FILENO, line, static_cast<size_t>(length));
    (void)ignored;
  }
}

}  // namespace

void KeepPrinterReason(const char* name, const char* text) {
  std::snprintf(Reason.Text, sizeof Reason.Text, "%s: %s", name, text);
  for (char* c = Reason.Text; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
  }
  if (!Reason.Arranged) {
    Reason.Arranged = true;
    std::atexit(SayPrinterReason);
  }
}

void ForgetPrinterReason() { Reason.Text[0] = '\0'; }
