#pragma once
// Runs a shell command for a test and takes what it writes.

#include <string>

// The whole of what command, run by /bin/sh, writes to standard output; status, when given,
// receives its wait status (-1 when it could not be started).
std::string CaptureCommand(const std::string& command, int* status = nullptr);
