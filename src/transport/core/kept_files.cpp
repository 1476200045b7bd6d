// The files a run reads (the form file, the list, its standard input, the printers file), kept
// from ever being its printer: a target that turns out to be one of them is refused before a byte
// is written.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/printer_device.h"

namespace {

// A file that the run reads and that must never be its printer, and what it is ("the list").
struct KeptFile {
  uint64_t Device;
  uint64_t Inode;
  const char* What;
};

// The files kept from printing: the form file, the list, the list's standard input and the
// printers file.
constexpr int KeptFileCapacity = 6;
KeptFile KeptFiles[KeptFileCapacity] = {};
int KeptFileCount = 0;

}  // namespace

int RefuseKeptInfo(const struct stat& info) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const KeptFile& kept = KeptFiles[i];
    if (kept.Device != info.st_dev || kept.Inode != info.st_ino) continue;
    char reason[ReasonRoom];
    std::snprintf(reason, sizeof reason, "the printer is %s", kept.What);
    return FailBecause(DosErrorNumber(EACCES, PrinterDevice.Column), reason);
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

void KeepFileFromPrinting(uint64_t device, uint64_t inode, const char* what) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const bool sameFile = KeptFiles[i].Device == device && KeptFiles[i].Inode == inode;
    if (KeptFiles[i].What != what && !sameFile) continue;
    KeptFiles[i] = {device, inode, what};
    return;
  }
  if (KeptFileCount < KeptFileCapacity) KeptFiles[KeptFileCount++] = {device, inode, what};
}

const char* FindKeptFile(uint64_t device, uint64_t inode) {
  for (int i = 0; i < KeptFileCount; ++i) {
    if (KeptFiles[i].Device == device && KeptFiles[i].Inode == inode) return KeptFiles[i].What;
  }
  return nullptr;
}
