#include "cli/run_command_line.h"

// Without arguments the program is the form alone; the command line adds form files and printing
// without a screen.
int main(int argc, char** argv) { return RunCommandLine(argc, argv); }
