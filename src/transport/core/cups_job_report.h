#pragma once
// What a spooler says of one job: its IPP job-state, its reasons and the printer that took it.
// A plain C struct, since the CUPS module hands it across its table.

extern "C" {

// The state of a spooler's job.
struct CupsJobReport {
  int State;          // IPP job-state: 3 pending .. 9 completed; 0 when not told
  char Reasons[256];  // job-state-reasons, comma-separated, escaped
  char Printer[128];  // the printer named by job-printer-uri (a class's member), or empty
};
}
