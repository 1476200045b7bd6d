// A file written anew beside the file it replaces and renamed over it whole.

#include "base/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"

namespace {

// Mode of a new file when there is no old one; the umask takes its share.
constexpr mode_t NewFileMode = 0666;

// The mode the new file gets: the old file's, or what the umask leaves of rw-rw-rw-.
mode_t ReplacedFileMode(const char* path) {
  struct stat old {};
  if (stat(path, &old) == 0) return old.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return NewFileMode & ~mask;
}

// Flushes the folder of path to the disk, so that a rename in it survives a crash. A folder that
// cannot be opened or flushed leaves the file renamed all the same: nothing to report.
void SyncFolderOf(const char* path) {
  char folder[PATH_MAX];
  if (!FolderOf(path, folder)) return;
  int opened = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return;
  fsync(opened);
  close(opened);
}

}  // namespace

bool ResolveReplacedFile(const char* path, ReplacedFile& file) {
  file.TemporaryPath[0] = '\0';
  if (FollowLinks(path, file.FinalPath)) return true;
  errno = ELOOP;
  return false;
}

int OpenReplacedFile(ReplacedFile& file) {
  const char* final = file.FinalPath;
  const char* slash = std::strrchr(final, '/');
  char* temporary = file.TemporaryPath;
  int length = slash == nullptr ? std::snprintf(temporary, PATH_MAX, ".%s.XXXXXX", final)
                                : std::snprintf(temporary, PATH_MAX, "%.*s/.%s.XXXXXX",
                                                static_cast<int>(slash - final), final, slash + 1);
  if (length < 0 || length >= PATH_MAX) {
    temporary[0] = '\0';
    errno = ENAMETOOLONG;
    return -1;
  }
  int descriptor = mkostemp(temporary, O_CLOEXEC);
  if (descriptor < 0) {
    temporary[0] = '\0';
    return -1;
  }
  if (fchmod(descriptor, ReplacedFileMode(final)) != 0) {
    int error = errno;
    close(descriptor);
    DropReplacedFile(file);
    errno = error;
    return -1;
  }
  return descriptor;
}

bool FinishReplacedFile(ReplacedFile& file, int descriptor) {
  int error = 0;
  if (fsync(descriptor) != 0) error = errno;
  // Linux releases the descriptor even when close reports EINTR; only real errors count.
  if (close(descriptor) != 0 && errno != EINTR && error == 0) error = errno;
  if (error == 0 && rename(file.TemporaryPath, file.FinalPath) != 0) error = errno;
  if (error != 0) {
    DropReplacedFile(file);
    errno = error;
    return false;
  }
  file.TemporaryPath[0] = '\0';
  SyncFolderOf(file.FinalPath);
  return true;
}

void DropReplacedFile(ReplacedFile& file) {
  if (file.TemporaryPath[0] == '\0') return;
  unlink(file.TemporaryPath);
  file.TemporaryPath[0] = '\0';
}
