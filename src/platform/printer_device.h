#pragma once
// The DOS printer devices LPT1..LPT3, opened by name and written as a text stream. Every call
// returns 0 on success or the DOS error number of the failure.

#include <cstdint>

#include "platform/counted_string.h"

// Names the job that the next open starts, for a spooler that lists its jobs by name; without
// it the job is called "Stikwell labels".
void NamePrinterJob(const char* name);

// Opens the device named name ("LPT1".."LPT3") for writing.
int OpenPrinterDevice(const PortText& name);

// Hands count bytes to the open device in one piece.
int WritePrinterDevice(const unsigned char* bytes, int count);

// Closes the open device; for a command, waits for it and checks its exit status.
int ClosePrinterDevice();

// Ends the program after a failed printer operation: "Runtime error NNN at PLACE." on standard
// output after the terminal is restored, exit code number. Runs once.
[[noreturn]] void ReportRuntimeError(int number, const char* place);
