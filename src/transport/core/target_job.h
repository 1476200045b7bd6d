#pragma once
// What the target kinds share for the job on the open device (printer_device_state.h): the
// failure noted for the report, the refusal of a target that must never be printed to, the
// writing and closing of a descriptor, and the status of a target that cannot be asked.

#include <sys/stat.h>

#include <cstdint>

#include "transport/core/dos_errors.h"
#include "transport/core/printer_ports.h"
#include "transport/printer_port_setup.h"

// Room for the reason of a failure after the target's name in the report, and the most a reason
// made by a target kind may take.
inline constexpr int ReasonRoom = 320;

// Notes why the job failed, "TARGET: REASON", and returns number (printer_device.cpp). The
// target's name is the user's, escaped; a server's words come escaped already.
int FailBecause(int number, const char* reason);

// Notes the system's words for errno error and returns its DOS number in column.
int FailOnErrno(int error, DosErrorColumn column);

// Access denied, with the reason kept for the report, when the file info describes is one kept
// from printing (kept_files.cpp); 0 when it may be printed to.
int RefuseKeptInfo(const struct stat& info);

// Closes the descriptor just opened for the target when it is a file kept from printing, and
// returns access denied; 0 when it may be printed to.
int RefuseKeptFile(int descriptor);

// Closes the descriptor just opened for the target when it is the program's own terminal, and
// returns access denied (descriptor_target.cpp); 0 when it may be printed to.
int RefuseOwnTerminal(int descriptor);

// Writes count bytes to the open descriptor whole: short writes and interrupts continue the same
// chunk, and a break is looked for after every part.
int WriteDescriptorTarget(const unsigned char* bytes, int count);

// Closes the open descriptor; 0 or the DOS number of a real failure.
int CloseDescriptorTarget();

// The status byte of a target that cannot be asked: ready.
uint8_t ReadyTargetStatus(const PrinterTarget& target, const PrinterStatusQuery* query);

// Removes the temporary file of a document that never reached its path (file_target.cpp).
// Async-signal-safe.
void RemoveDocumentFile();
