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

// Writes all count bytes; false with errno set.
bool WriteAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Copies everything from source into the new file target; false with the reason in error.
bool SpoolInto(int source, int target, std::string& error) {
  std::vector<char> block(SpoolBlock);
  for (;;) {
    ssize_t got = read(source, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = strerror(errno);
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(target, block.data(), static_cast<size_t>(got))) {
      error = std::string("cannot keep a copy: ") + strerror(errno);
      return false;
    }
  }
}

}  // namespace

bool OpenListFile(const std::string& path, ListFile& file, std::string& error) {
  const bool standardInput = path == "-";
  int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = strerror(errno);
    return false;
  }
  struct stat status = {};
  if (fstat(descriptor, &status) != 0) {
    error = strerror(errno);
    if (!standardInput) close(descriptor);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = strerror(EISDIR);
    if (!standardInput) close(descriptor);
    return false;
  }
  if (S_ISREG(status.st_mode)) {
    off_t start = standardInput ? lseek(descriptor, 0, SEEK_CUR) : 0;
    if (start >= 0) {
      file = {standardInput ? dup(descriptor) : descriptor, start};
      if (file.Descriptor >= 0) return true;
    }
  }
  int copy = OpenUnnamedFile();
  if (copy < 0) {
    error = std::string("cannot make a temporary copy: ") + strerror(errno);
  } else if (!SpoolInto(descriptor, copy, error)) {
    close(copy);
    copy = -1;
  } else if (lseek(copy, 0, SEEK_SET) != 0) {
    error = strerror(errno);
    close(copy);
    copy = -1;
  }
  if (!standardInput) close(descriptor);
  if (copy < 0) return false;
  file = {copy, 0};
  return true;
}

bool RewindListFile(const ListFile& file, std::string& error) {
  if (lseek(file.Descriptor, file.Start, SEEK_SET) >= 0) return true;
  error = strerror(errno);
  return false;
}

void CloseListFile(ListFile& file) {
  if (file.Descriptor >= 0) close(file.Descriptor);
  file.Descriptor = -1;
}
