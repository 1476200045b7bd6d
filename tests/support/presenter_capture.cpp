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

std::string ShownText(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x0F) continue;
    if (byte != 0x1B) {
      text += static_cast<char>(byte);
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == ']') {
      // An operating system command, ended by BEL or ST (ESC \).
      i += 2;
      while (i < bytes.size() && bytes[i] != '\a' && !(bytes[i] == 0x1B && i + 1 < bytes.size()))
        ++i;
      if (i < bytes.size() && bytes[i] == 0x1B) ++i;
    } else if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
    } else if (i + 1 < bytes.size() && bytes[i + 1] >= 0x20 && bytes[i + 1] <= 0x2F) {
      i += 2;
    } else {
      i += 1;
    }
  }
  return text;
}
