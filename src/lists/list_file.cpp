// Opening a list: a path, or standard input; a folder is refused before it is read.

#include "lists/list_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "transport/printer_device.h"

namespace {

// The size asked of a pipe the list comes through: the most an unprivileged process may set.
constexpr int PipeBytes = 1024 * 1024;

}  // namespace

Outcome OpenListFile(const std::string& path, ListFile& file) {
  const bool standardInput = path == "-";
  int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return Failure(ExitNoInput, strerror(errno));
  struct stat status = {};
  const int fault = fstat(descriptor, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (fault != 0) {
    if (!standardInput) close(descriptor);
    return Failure(ExitNoInput, strerror(fault));
  }
  // What the list is read from is never the printer that prints it.
  KeepFileFromPrinting(status.st_dev, status.st_ino, "the printer is the list");
  // A pipe's writer and this reader take turns less often through a larger pipe; a pipe that
  // cannot grow is read as it is.
  if (S_ISFIFO(status.st_mode)) fcntl(descriptor, F_SETPIPE_SZ, PipeBytes);
  file = {descriptor, standardInput};
  return {};
}

void CloseListFile(ListFile& file) {
  if (file.Descriptor >= 0 && !file.Borrowed) close(file.Descriptor);
  file.Descriptor = -1;
}
