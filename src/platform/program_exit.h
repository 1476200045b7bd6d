#pragma once
// The one way the program ends, as DOS's terminate call does: the screen stays as it is.

// Shows the screen, gives the terminal back and ends the program with exitCode. What an open
// printer device still holds is written out first; when that fails, the failure is reported.
[[noreturn]] void EndProgram(int exitCode);

// Ends the program after a failed printer operation: "Runtime error NNN at PLACE." after the
// terminal is restored, the reason (when there is one) on standard error on the line after, and
// exit code number.
[[noreturn]] void ReportRuntimeError(int number, const char* place, const char* reason = nullptr);
