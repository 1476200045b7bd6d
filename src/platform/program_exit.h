#pragma once
// Ending the program, as DOS's terminate call does: the screen stays as it is.

// Shows the screen, gives the terminal back and ends the program with exitCode.
[[noreturn]] void EndProgram(int exitCode);
