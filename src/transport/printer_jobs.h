#pragma once
// The jobs a port's target took, as its spooler knows them: whether the target keeps jobs at all
// (a CUPS queue or IPP printer does; a file, device, command or socket does not), the number it
// gave the job opened last, and a job's state asked afresh.

// Longest texts of a job's state kept.
inline constexpr int JobReasonsSize = 256;
inline constexpr int JobPrinterSize = 128;

// What the spooler said of one job.
struct PrinterJobReport {
  int State = 0;                      // IPP job-state: 3 pending .. 9 completed; 0 not told
  char Reasons[JobReasonsSize] = {};  // job-state-reasons, comma-separated
  char Printer[JobPrinterSize] = {};  // the printer that took the job (a class's member)
};

// The target of port (1..3) as messages and journals name it ("cups:pool", "/dev/usb/lp0"), or
// null when the port has no target.
const char* PortTargetText(int port);

// True when port's target is a file: a document job (a PDF) is written anew over what it held.
bool PortIsFile(int port);

// True when port's target is a spooler that keeps its jobs and their states.
bool PortKeepsJobs(int port);

// The spooler's number of the job opened last on a spooler's target, from the moment the spooler
// created it; 0 for any other target or before.
int LastPrinterJobId();

// Asks the spooler of port's target for the state of its job jobId; 0, or the DOS number of a
// failure (the server not reached, the job unknown) with the reason.
int ReadPrinterJobState(int port, int jobId, PrinterJobReport& report, const char*& reason);
