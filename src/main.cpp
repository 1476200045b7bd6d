// The program's entry, above every room: the command line decides what runs, and every run ends
// through the one ending of the program.

#include "cli/run_command_line.h"
#include "platform/program_exit.h"

// Without arguments the program is the form alone; the command line adds form files and printing
// without a screen.
int main(int argc, char** argv) { EndProgram(RunCommandLine(argc, argv)); }
