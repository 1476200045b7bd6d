// An LD_PRELOAD interposer for tests: fsync of a regular file waits at a gate that the test
// opens, so that a test can act (send a signal, kill) while the program is inside a save.
//
// With STIKWELL_FSYNC_GATE naming a FIFO, each fsync of a regular file first opens the FIFO for
// reading, which waits for the test to open it for writing (the test's sign that the program is
// held), then reads until the test writes a byte or closes it, then does the real fsync. Without
// the variable, fsync is the system's.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The system's fsync, found past this library.
using FsyncCall = int (*)(int);

FsyncCall SystemFsync() {
  static FsyncCall call = reinterpret_cast<FsyncCall>(dlsym(RTLD_NEXT, "fsync"));
  return call;
}

// Waits at the gate FIFO at path until the test lets the program go on.
void WaitAtGate(const char* path) {
  int gate = -1;
  while ((gate = open(path, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (gate < 0) return;
  char byte = 0;
  while (read(gate, &byte, 1) < 0 && errno == EINTR) {
  }
  close(gate);
}

}  // namespace

extern "C" int fsync(int descriptor) {
  const int saved = errno;
  const char* gate = std::getenv("STIKWELL_FSYNC_GATE");
  struct stat info {};
  if (gate != nullptr && gate[0] != '\0' && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
    WaitAtGate(gate);
  errno = saved;
  FsyncCall call = SystemFsync();
  if (call == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return call(descriptor);
}
