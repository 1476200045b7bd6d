#include "app/program.h"

// The program takes no arguments and reads no configuration.
int main() { RunProgram(); }
