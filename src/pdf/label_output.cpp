// The three outputs of a label document. A file is never written in place: the document goes to
// a temporary file in the same folder (so that the rename stays on one file system), which is
// flushed to the disk and renamed over the path only when the whole document is there.

#include "pdf/label_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/files.h"

namespace {

// Keeps the first failure: what failed, on which path, and the errno.
bool FailOutput(LabelOutput& output, const std::string& what, int error) {
  if (output.Error == 0) {
    output.Error = error != 0 ? error : EIO;
    output.Reason = what + ": " + std::strerror(output.Error);
  }
  return false;
}

// The folder part of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets: the old file's, or what the umask leaves of rw-rw-rw-.
mode_t ModeFor(const std::string& path) {
  struct stat old = {};
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes the temporary file beside the final path.
bool OpenTemporaryFile(LabelOutput& output) {
  char resolved[PATH_MAX];
  if (!FollowLinks(output.Target.Path, resolved)) {
    return FailOutput(output, std::string("cannot write ") + output.Target.Path, ELOOP);
  }
  output.FinalPath = resolved;
  const std::string& path = output.FinalPath;
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = FolderOf(path) + "/." + name + ".XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return FailOutput(output, "cannot write " + path, errno);
  output.TemporaryPath = pattern;
  output.Descriptor = fd;
  if (fchmod(fd, ModeFor(path)) != 0) return FailOutput(output, "cannot write " + path, errno);
  return true;
}

// Flushes the folder of path to the disk, so that the rename itself survives a crash.
void SyncFolder(const std::string& path) {
  int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

}  // namespace

bool OpenLabelOutput(const LabelDocumentTarget& target, LabelOutput& output) {
  output.Target = target;
  if (target.Path != nullptr) return OpenTemporaryFile(output);
  if (target.Descriptor >= 0) {
    output.Descriptor = target.Descriptor;
    return true;
  }
  if (target.Writer != nullptr) return true;
  return FailOutput(output, "the document has nowhere to go", EINVAL);
}

bool WriteLabelOutput(LabelOutput& output, const unsigned char* bytes, size_t count) {
  if (output.Error != 0) return false;
  if (output.Target.Path == nullptr && output.Target.Descriptor < 0) {
    if (output.Target.Writer(output.Target.WriterContext, bytes, count)) return true;
    return FailOutput(output, "the printer stopped taking the document", errno);
  }
  if (WriteAll(output.Descriptor, bytes, count)) return true;
  if (output.Target.Path != nullptr)
    return FailOutput(output, "cannot write " + output.FinalPath, errno);
  return FailOutput(output, "cannot write the document", errno);
}

bool FinishLabelOutput(LabelOutput& output) {
  if (output.Error != 0 || output.Target.Path == nullptr) return output.Error == 0;
  const std::string what = "cannot write " + output.FinalPath;
  int fd = output.Descriptor;
  output.Descriptor = -1;
  if (fsync(fd) != 0) {
    int error = errno;
    close(fd);
    DropLabelOutput(output);
    return FailOutput(output, what, error);
  }
  if (close(fd) != 0 || rename(output.TemporaryPath.c_str(), output.FinalPath.c_str()) != 0) {
    int error = errno;
    DropLabelOutput(output);
    return FailOutput(output, what, error);
  }
  output.TemporaryPath.clear();
  SyncFolder(output.FinalPath);
  return true;
}

void DropLabelOutput(LabelOutput& output) {
  if (output.Target.Path == nullptr) return;
  if (output.Descriptor >= 0) close(output.Descriptor);
  output.Descriptor = -1;
  if (!output.TemporaryPath.empty()) unlink(output.TemporaryPath.c_str());
  output.TemporaryPath.clear();
}
