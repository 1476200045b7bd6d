// Temporary files named and locked by their run, and the removal of a dead run's.

#include "base/run_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Names tried for a temporary file before giving up.
constexpr int TemporaryNameTries = 64;

// The letters of a temporary file's random part.
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The pid in name, a temporary file's name under prefix, or 0 when the name is not one.
pid_t TemporaryOwner(const char* name, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0) return 0;
  long pid = 0;
  const char* at = name + length;
  for (; *at >= '0' && *at <= '9' && pid < INT_MAX / 10; ++at) pid = pid * 10 + (*at - '0');
  return *at == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary file name from folder when its run is gone. The lock is taken on the
// file itself, and the name must still lead to the file locked.
void RemoveIfDead(int folder, const char* name, const char* prefix) {
  pid_t owner = TemporaryOwner(name, prefix);
  if (owner == 0 || kill(owner, 0) == 0 || errno != ESRCH) return;
  int file = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return;
  struct stat opened {};
  struct stat named {};
  if (flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev)
    unlinkat(folder, name, 0);
  close(file);
}

}  // namespace

int MakeRunTemporary(int folder, const char* prefix, char (&name)[NAME_MAX + 1]) {
  for (int tries = 0; tries < TemporaryNameTries; ++tries) {
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    char letters[sizeof random + 1] = {};
    for (size_t i = 0; i < sizeof random; ++i)
      letters[i] = Letters[random[i] % (sizeof Letters - 1)];
    int length =
        std::snprintf(name, sizeof name, "%s%d-%s", prefix, static_cast<int>(getpid()), letters);
    if (length < 0 || length >= static_cast<int>(sizeof name)) {
      name[0] = '\0';
      errno = ENAMETOOLONG;
      return -1;
    }
    int file = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
      (void)flock(file, LOCK_EX | LOCK_NB);
      return file;
    }
    if (errno != EEXIST) {
      name[0] = '\0';
      return -1;
    }
  }
  name[0] = '\0';
  errno = EEXIST;
  return -1;
}

void RemoveDeadRunTemporaries(int folder, const char* prefix) {
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) RemoveIfDead(folder, entry->d_name, prefix);
  closedir(entries);
}
