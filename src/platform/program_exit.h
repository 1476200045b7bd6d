#pragma once
// The one way the program ends, as DOS's terminate call does: the screen stays as it is.

// Writes out what a part of the program still holds for the world outside (the printer device's
// last chunk): 0, or the DOS error number of the failure with reason set to its words or null.
using EndingFlush = int (*)(const char*& reason);

// Has the ending call flush first; the part that holds something registers it (the printer
// device, at its first open), so the console never calls up into it.
void RegisterEndingFlush(EndingFlush flush);

// Shows the screen, gives the terminal back and ends the program with exitCode. What the
// registered flush holds is written out first; when that fails, the failure is reported.
[[noreturn]] void EndProgram(int exitCode);

// Ends the program after a failed printer operation: "Runtime error NNN at PLACE." after the
// terminal is restored, the reason (when there is one) on standard error on the line after, and
// exit code number.
[[noreturn]] void ReportRuntimeError(int number, const char* place, const char* reason = nullptr);
