#pragma once
// The DOS error numbers that a failed printer operation reports, made from the host's errno.

#include "transport/printer_device.h"

// Which column of the error table applies: DOS numbers file errors and device errors apart.
enum class DosErrorColumn {
  File,    // a regular file (or a path that is not yet anything)
  Device,  // a character device, a FIFO or a command
};

// DOS numbers the program reports that do not come from an errno.
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosDriveNotReady = 152;  // critical error 02h; also a server not reached
inline constexpr int DosDeviceWriteFault = PrinterWriteFault;  // also a command that failed

// The DOS error number for errno error in the given column.
int DosErrorNumber(int error, DosErrorColumn column);
