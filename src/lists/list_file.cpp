// Opening a list: a path, or standard input; a folder is refused before it is read.

#include "lists/list_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "lists/label_list.h"
#include "transport/printer_device.h"

namespace {

// The size asked of a pipe the list comes through: the most an unprivileged process may set.
constexpr int PipeBytes = 1024 * 1024;

// Sets fault to the reason errno gives for the list at path; false.
bool RefuseListFile(const std::string& path, int reason, ListFault& fault) {
  fault.File = ListName(path);
  SetFault(fault, 0, strerror(reason), ExitNoInput);
  return false;
}

}  // namespace

bool OpenListFile(const std::string& path, ListFile& file, ListFault& fault) {
  const bool standardInput = path == "-";
  int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return RefuseListFile(path, errno, fault);
  struct stat status = {};
  const int reason = fstat(descriptor, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (reason != 0) {
    if (!standardInput) close(descriptor);
    return RefuseListFile(path, reason, fault);
  }
  // What the list is read from is never the printer that prints it.
  KeepFileFromPrinting(status.st_dev, status.st_ino, "the list");
  // A pipe's writer and this reader take turns less often through a larger pipe; a pipe that
  // cannot grow is read as it is.
  if (S_ISFIFO(status.st_mode)) fcntl(descriptor, F_SETPIPE_SZ, PipeBytes);
  file = {descriptor, standardInput};
  return true;
}

void CloseListFile(ListFile& file) {
  if (file.Descriptor >= 0 && !file.Borrowed) close(file.Descriptor);
  file.Descriptor = -1;
}
