// The files a run reads (the form file, the list, its standard input), kept from ever being its
// printer: a target that turns out to be one of them is refused before a byte is written.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/printer_device.h"

namespace {

// A file that the run reads and that must never be its printer, and why.
struct KeptFile {
  uint64_t Device;
  uint64_t Inode;
  const char* Reason;
};

// The files kept from printing: the form file, the list, and the list's standard input.
constexpr int KeptFileCapacity = 4;
KeptFile KeptFiles[KeptFileCapacity] = {};
int KeptFileCount = 0;

}  // namespace

int RefuseKeptInfo(const struct stat& info) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const KeptFile& kept = KeptFiles[i];
    if (kept.Device != info.st_dev || kept.Inode != info.st_ino) continue;
    return FailBecause(DosErrorNumber(EACCES, PrinterDevice.Column), kept.Reason);
  }
  return 0;
}

int RefuseKeptFile(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return 0;
  int refused = RefuseKeptInfo(info);
  if (refused != 0) close(descriptor);
  return refused;
}

void KeepFileFromPrinting(uint64_t device, uint64_t inode, const char* reason) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const bool sameFile = KeptFiles[i].Device == device && KeptFiles[i].Inode == inode;
    if (KeptFiles[i].Reason != reason && !sameFile) continue;
    KeptFiles[i] = {device, inode, reason};
    return;
  }
  if (KeptFileCount < KeptFileCapacity) KeptFiles[KeptFileCount++] = {device, inode, reason};
}
