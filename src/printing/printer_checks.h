#pragma once
// The printer checks through the BIOS that both print actions make before they send anything.

#include <cstdint>

// Number of parallel printers in the BIOS equipment word, 0..3.
int CountPrinters();

// True when printer index is not busy, selected and without an I/O error.
bool PrinterReady(int16_t index);

// True when printer index reports that it is out of paper.
bool PrinterOutOfPaper(int16_t index);

// True when printing may go ahead. Otherwise tells why on the status line: no printer (and the
// form is redrawn), not ready, or outOfPaperMessage.
bool CheckPrinter(const char* outOfPaperMessage);

// What the last printer check found, for a caller that has no status line to read.
enum class PrinterCheckResult { Passed, NoPrinter, NotReady, OutOfPaper };

// The last check's result and the message it showed (null when it passed).
struct PrinterCheckOutcome {
  PrinterCheckResult Result;
  const char* Message;
};

// The outcome of the last CheckPrinter; Passed with no message before the first.
PrinterCheckOutcome LastPrinterCheck();
