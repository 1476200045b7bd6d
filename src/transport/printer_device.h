#pragma once
// The DOS printer devices LPT1..LPT3, opened by name and written as a text stream. Every call
// returns its outcome: 0 on success or the DOS error number of the failure, with the reason the
// target gave for it when it gave one.

#include <cstdint>

#include "platform/counted_string.h"

// Number of printer ports the BIOS knows.
inline constexpr int PrinterPortCount = 3;

// The DOS error number of a device write fault (critical error 0Ah), for a job that cannot be
// made.
inline constexpr int PrinterWriteFault = 160;

// The outcome of a printer operation.
struct PrinterResult {
  int Number;          // 0, or the DOS error number of the failure
  const char* Reason;  // for a failure, what the target said (a print server's words), or null
};

// The port (1..3) of a device name "LPT1".."LPT3", or 0 for any other name.
int FindPrinterPort(const PortText& name);

// Keeps a file the run reads (the form file, the list, the printers file) from ever being its
// printer: a target that turns out to be that file (the same device and inode) is refused at the
// open with DOS error 5, access denied, and "TARGET: the printer is " followed by what (its name,
// "the list"), before a byte is written. A later call with the same what (the same text) names
// the file that stands for it now, as after a save.
void KeepFileFromPrinting(uint64_t device, uint64_t inode, const char* what);

// What the file with device and inode is when it is one kept from printing ("the list"), or null:
// for the other files the run writes, which must not replace it either.
const char* FindKeptFile(uint64_t device, uint64_t inode);

// Names the job that the next open starts, for a spooler that lists its jobs by name; without
// it the job is called "Stikwell labels".
void NamePrinterJob(const char* name);

// Names what the next job's bytes are: null for a stream of the printer's own bytes (appended to
// a file, raw to a CUPS queue), or the MIME type of a whole document ("application/pdf"), which a
// CUPS queue gets as the job's format and a file holds alone, written anew: to a temporary file
// in the same folder, flushed to the disk and renamed over the path at the close, so that the path
// holds the old file or the whole new one. Every other target takes the document as a stream.
void SetPrinterDocumentFormat(const char* format);

// Names what the next job's printer is sent when a Ctrl-C or a signal ends the program while the
// job runs on a socket or a device (the bytes held back are dropped first); null sends nothing.
void SetPrinterCancelText(const char* text);

// Sends the open job's cancel text, once, without waiting, and removes a document's temporary
// file; for the ending of the program by a break or a signal. Async-signal-safe.
void SendPrinterCancel();

// Makes a failed write to a printer a failure that the write returns, never the end of the
// program: a reader that went away gives EPIPE, a file size limit reached EFBIG (SIGPIPE and
// SIGXFSZ ignored for the whole process). Each host calls it as it starts, before any printer is
// opened.
void IgnoreWriteSignals();

// Opens the device named name ("LPT1".."LPT3") for writing.
PrinterResult OpenPrinterDevice(const PortText& name);

// Hands count bytes to the open device, which gathers them and writes them out in large chunks.
// A failed write of a chunk is returned here and by every later call of the job.
PrinterResult WritePrinterDevice(const unsigned char* bytes, int count);

// Writes out all that the open device holds; 0 when it holds nothing or no device is open.
PrinterResult FlushPrinterDevice();

// Writes out what is held and closes the open device; for a command, waits for it and checks its
// exit status.
PrinterResult ClosePrinterDevice();

// What the last printer status query found wrong with the setup of the port's target, as
// "TARGET: TEXT" (a CUPS queue that does not exist, no default destination), or null. Such a
// target reports 08h like a printer that cannot be asked; a run without a screen tells them apart
// by the problem's kind.
const char* PrinterSetupProblem();

// What kind of problem PrinterSetupProblem is.
enum class PrinterSetupKind {
  Config,          // the printer's configuration: a queue, a host, media that no size matches
  Module,          // a module of the program that cannot be loaded (the CUPS module)
  MediaNotLoaded,  // the printer says other labels are loaded: to try again once they are changed
};

// The kind of the last setup problem; Config when there is none.
PrinterSetupKind PrinterSetupProblemKind();

// Why the last printer status query found its printer not ready or out of paper, as "TARGET:
// REASON" (a refused connection, no print server, the printer's own answer, else the status
// byte's words), or null when it was ready.
const char* PrinterStatusReason();
