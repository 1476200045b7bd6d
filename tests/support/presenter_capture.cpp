// The presenter's output caught in memory.

#include "support/presenter_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/codec/terminfo.h"

namespace {

// What the presenter sent since it was last taken.
std::string Captured;

}  // namespace

void CapturePresenterOutput(const char* bytes, int count) {
  Captured.append(bytes, static_cast<size_t>(count));
}

std::string TakePresenterOutput() {
  std::string bytes;
  bytes.swap(Captured);
  return bytes;
}

bool LoadTestTerminal(const char* terminal) {
  int fd = open("/dev/null", O_RDWR);
  bool loaded = LoadTerminfo(terminal, fd);
  close(fd);
  return loaded;
}
