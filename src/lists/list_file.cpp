// Opening a list for two readings: a regular file is read where it is; anything else is spooled
// once into an unnamed temporary file that goes away with its descriptor.

#include "lists/list_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "base/files.h"
#include "platform/printer_device.h"

namespace {

// Bytes copied at a time when spooling.
constexpr size_t SpoolBlock = size_t{64} * 1024;

// The folder for the temporary copy: TMPDIR when set, else /tmp.
std::string TemporaryFolder() {
  const char* folder = getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A new temporary file that has no name, open for reading and writing; -1 with errno set.
int OpenUnnamedFile() {
  const std::string folder = TemporaryFolder();
  int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  // File systems without O_TMPFILE: a named file, unlinked at once.
  std::string pattern = folder + "/stikwell-list-XXXXXX";
  descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(pattern.c_str());
  return descriptor;
}

// Copies everything from source into the new file target.
Outcome SpoolInto(int source, int target) {
  std::vector<char> block(SpoolBlock);
  for (;;) {
    ssize_t got = read(source, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure(ExitNoInput, strerror(errno));
    if (got == 0) return {};
    if (!WriteAll(target, block.data(), static_cast<size_t>(got)))
      return Failure(ExitNoInput, std::string("cannot keep a copy: ") + strerror(errno));
  }
}

}  // namespace

Outcome OpenListFile(const std::string& path, ListFile& file) {
  const bool standardInput = path == "-";
  int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return Failure(ExitNoInput, strerror(errno));
  struct stat status = {};
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    Outcome failed = Failure(ExitNoInput, strerror(S_ISDIR(status.st_mode) ? EISDIR : errno));
    if (!standardInput) close(descriptor);
    return failed;
  }
  // What the list is read from is never the printer that prints it.
  KeepFileFromPrinting(status.st_dev, status.st_ino, "the printer is the list");
  if (S_ISREG(status.st_mode)) {
    off_t start = standardInput ? lseek(descriptor, 0, SEEK_CUR) : 0;
    if (start >= 0) {
      file = {standardInput ? dup(descriptor) : descriptor, start};
      if (file.Descriptor >= 0) return {};
    }
  }
  Outcome copied;
  int copy = OpenUnnamedFile();
  if (copy < 0) {
    copied = Failure(ExitNoInput, std::string("cannot make a temporary copy: ") + strerror(errno));
  } else {
    copied = SpoolInto(descriptor, copy);
    if (!copied.Failed() && lseek(copy, 0, SEEK_SET) != 0)
      copied = Failure(ExitNoInput, strerror(errno));
    if (copied.Failed()) close(copy);
  }
  if (!standardInput) close(descriptor);
  if (copied.Failed()) return copied;
  file = {copy, 0};
  return {};
}

Outcome RewindListFile(const ListFile& file) {
  if (lseek(file.Descriptor, file.Start, SEEK_SET) >= 0) return {};
  return Failure(ExitNoInput, strerror(errno));
}

void CloseListFile(ListFile& file) {
  if (file.Descriptor >= 0) close(file.Descriptor);
  file.Descriptor = -1;
}
