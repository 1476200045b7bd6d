// A shell command run through popen, its output read to the end.

#include "support/shell_command.h"

#include <cstdio>

std::string CaptureCommand(const std::string& command, int* status) {
  std::string output;
  if (status != nullptr) *status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int ended = pclose(pipe);
  if (status != nullptr) *status = ended;
  return output;
}
