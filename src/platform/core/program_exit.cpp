#include "platform/program_exit.h"

#include "platform/console_host.h"

void EndProgram(int exitCode) { HostEndProgram(exitCode, nullptr); }
