// A file written anew beside the file it replaces and renamed over it whole.

#include "base/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/run_temporary.h"

namespace {

// Mode of a new file when there is no old one; the umask takes its share.
constexpr mode_t NewFileMode = 0666;

// Most bytes of the file's name that its temporary files' names carry.
constexpr int NameShownInTemporary = 160;

// The mode the new file gets: the old file's, or what the umask leaves of rw-rw-rw-.
mode_t ReplacedFileMode(const ReplacedFile& file) {
  struct stat old {};
  if (fstatat(file.Folder, file.Name, &old, 0) == 0) return old.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return NewFileMode & ~mask;
}

// The prefix of the temporary files of file: ".NAME.stikwell-", then the run's pid.
void TemporaryPrefix(const ReplacedFile& file, char (&prefix)[NAME_MAX + 1]) {
  std::snprintf(prefix, sizeof prefix, ".%.*s.stikwell-", NameShownInTemporary, file.Name);
}

// Lets the folder go.
void CloseFolder(ReplacedFile& file) {
  if (file.Folder >= 0) close(file.Folder);
  file.Folder = -1;
}

}  // namespace

bool ResolveReplacedFile(const char* path, ReplacedFile& file) {
  CloseFolder(file);
  file = ReplacedFile{};
  TrustedLinkWalk walk;
  int error = WalkTrustedLinks(path, walk);
  std::memcpy(file.Link, walk.Link, sizeof file.Link);
  std::memcpy(file.FinalPath, walk.End, sizeof file.FinalPath);
  // A link that leads to no file would make one wherever it points.
  if (error == 0 && !walk.EndExists && walk.Link[0] != '\0') error = ENOENT;
  if (error == 0) file.Link[0] = '\0';
  const char* slash = std::strrchr(file.FinalPath, '/');
  const char* name = slash == nullptr ? file.FinalPath : slash + 1;
  if (error == 0 && std::strlen(name) >= sizeof file.Name) error = ENAMETOOLONG;
  if (error == 0 &&
      (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0))
    error = EISDIR;
  char folder[PATH_MAX];
  if (error == 0 && !FolderOf(file.FinalPath, folder)) error = ENAMETOOLONG;
  if (error == 0) {
    std::memcpy(file.Name, name, std::strlen(name) + 1);
    file.Folder = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file.Folder < 0) error = errno;
  }
  if (error == 0) return true;
  errno = error;
  return false;
}

const char* RefusedLinkReason(const ReplacedFile& file, int error) {
  if (file.Link[0] == '\0') return nullptr;
  if (error == EPERM) return "is owned by another user and is not followed";
  if (error == ENOENT) return "leads to no file, and no file is made through it";
  return nullptr;
}

int OpenReplacedFile(ReplacedFile& file) {
  if (file.Folder < 0) {
    errno = EBADF;
    return -1;
  }
  char prefix[NAME_MAX + 1];
  TemporaryPrefix(file, prefix);
  RemoveDeadRunTemporaries(file.Folder, prefix);
  int descriptor = MakeRunTemporary(file.Folder, prefix, file.TemporaryName);
  if (descriptor < 0) return -1;
  if (fchmod(descriptor, ReplacedFileMode(file)) != 0) {
    int error = errno;
    close(descriptor);
    unlinkat(file.Folder, file.TemporaryName, 0);
    file.TemporaryName[0] = '\0';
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
  if (error == 0 && renameat(file.Folder, file.TemporaryName, file.Folder, file.Name) != 0)
    error = errno;
  if (error != 0) {
    DropReplacedFile(file);
    errno = error;
    return false;
  }
  file.TemporaryName[0] = '\0';
  fsync(file.Folder);
  CloseFolder(file);
  return true;
}

void DropReplacedFile(ReplacedFile& file) {
  if (file.TemporaryName[0] != '\0' && file.Folder >= 0)
    unlinkat(file.Folder, file.TemporaryName, 0);
  file.TemporaryName[0] = '\0';
  CloseFolder(file);
}
