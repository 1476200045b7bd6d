#pragma once
// The Linux targets behind the printer ports LPT1..LPT3: which target a port has, what kind it is,
// and the BIOS status byte it reports. Read afresh on every call.

#include <cstdint>

#include "transport/printer_device.h"
#include "transport/printer_port_setup.h"

// What a port's target is, which decides how it is opened and how its errors are numbered.
enum class PrinterTargetKind {
  None,     // no target: the port has no printer
  File,     // a regular file, or a path that does not exist yet
  Device,   // a character device
  Fifo,     // a named pipe
  Command,  // a shell command that reads the printer stream on its standard input
  Cups,     // a CUPS queue or an IPP printer: "cups:QUEUE", "cups:", "ipp://...", "ipps://..."
  Socket,   // a network printer taking raw TCP: "socket://HOST[:PORT]"
  Output,   // "-": the program's standard output
};

// Which kernel driver owns a character device; only the printer drivers answer LPGETSTATUS.
enum class PrinterDriver {
  Other,
  Parallel,  // lp, character major 6
  Usb,       // usblp, character major 180
};

// A port's target. Text points into the environment or at a fixed default and stays valid until
// the environment changes.
struct PrinterTarget {
  PrinterTargetKind Kind;
  PrinterDriver Driver;  // for Device only
  const char* Text;      // the path, the command without its leading '|', the CUPS name; or null
};

// The target of port (1..3): STIKWELL_LPTn when set and not empty ("-" is standard output), else
// the printers file's target, else /dev/lp(n-1) when that device node exists, else none. A path
// that held a device node or a FIFO when last looked at and is gone now, or a missing path under
// /dev/, is a device that is not there, not a file to create.
PrinterTarget FindPrinterTarget(int port);

// The BIOS status byte of port (1..3): 00h without a target, else the row of the target's kind
// asks it: from LPGETSTATUS on a printer device (08h when that fails), from the printer's IPP
// attributes for a CUPS target, the language's question on a socket or a device that answers,
// 90h (ready) for every other target.
uint8_t ReadPortStatus(int port);

// Keeps "TARGET: PROBLEM" as what the status query of the port's target found wrong with its
// setup (PrinterSetupProblem), of kind; nothing when problem is null.
void NoteSetupProblem(const char* target, const char* problem,
                      PrinterSetupKind kind = PrinterSetupKind::Config);

// Keeps "TARGET: REASON" as why the status query of the port's target found its printer not ready
// or out of paper (PrinterStatusReason): the connection's failure, what the printer answered;
// nothing when reason is null, and the first note of a query stays.
void NoteStatusReason(const char* target, const char* reason);

// BIOS status byte from the raw LPGETSTATUS value of the parallel driver (the status register)
// (device_target.cpp).
uint8_t ParallelStatusByte(int raw);

// BIOS status byte from the LPGETSTATUS value of the USB printer driver (the class status byte).
uint8_t UsbStatusByte(int raw);
