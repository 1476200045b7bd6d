#pragma once
// The program's entry: the command line decides between the form, printing without a screen,
// the usage and the version.

// Runs what argv asks for and returns the exit status; without arguments it is the form alone.
int RunCommandLine(int argc, char** argv);
