// Whole writes and the walk along symbolic links.

#include "base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Most symbolic links followed while resolving a path, as the kernel allows.
constexpr int MostLinksFollowed = 40;

}  // namespace

bool WriteAll(int descriptor, const void* bytes, size_t count) {
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(descriptor, next, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    next += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

bool FollowLinks(const char* path, char (&resolved)[PATH_MAX]) {
  const size_t pathLength = std::strlen(path);
  if (pathLength >= PATH_MAX) return false;
  std::memcpy(resolved, path, pathLength + 1);
  for (int hop = 0; hop < MostLinksFollowed; ++hop) {
    char target[PATH_MAX];
    ssize_t length = readlink(resolved, target, sizeof target - 1);
    if (length < 0) return errno == ENOENT || errno == EINVAL;  // missing, or no link: the end
    target[length] = '\0';
    if (target[0] == '/') {
      std::memcpy(resolved, target, static_cast<size_t>(length) + 1);
      continue;
    }
    char* slash = std::strrchr(resolved, '/');
    size_t folderLength = slash == nullptr ? 0 : static_cast<size_t>(slash - resolved) + 1;
    if (folderLength + static_cast<size_t>(length) >= PATH_MAX) return false;
    std::memcpy(resolved + folderLength, target, static_cast<size_t>(length) + 1);
  }
  return false;
}

bool FolderOf(const char* path, char (&folder)[PATH_MAX]) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::memcpy(folder, ".", 2);
    return true;
  }
  size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  if (length >= sizeof folder) return false;
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
}

bool LinkOwnerTrusted(const char* linkPath, uid_t owner) {
  if (owner == geteuid() || owner == 0) return true;
  char folder[PATH_MAX];
  struct stat info {};
  return FolderOf(linkPath, folder) && stat(folder, &info) == 0 && info.st_uid == owner;
}

int WalkTrustedLinks(const char* path, TrustedLinkWalk& walk) {
  walk = {};
  const size_t pathLength = std::strlen(path);
  if (pathLength >= PATH_MAX) return ENAMETOOLONG;
  std::memcpy(walk.End, path, pathLength + 1);
  for (int hop = 0; hop < MostLinksFollowed; ++hop) {
    struct stat info {};
    if (lstat(walk.End, &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) {
      walk.EndExists = true;
      return 0;
    }
    std::memcpy(walk.Link, walk.End, sizeof walk.Link);
    if (!LinkOwnerTrusted(walk.Link, info.st_uid)) return EPERM;
    char target[PATH_MAX];
    ssize_t length = readlink(walk.Link, target, sizeof target - 1);
    if (length < 0) return errno;
    target[length] = '\0';
    char* slash = std::strrchr(walk.End, '/');
    size_t folderLength =
        target[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - walk.End) + 1;
    if (folderLength + static_cast<size_t>(length) >= PATH_MAX) return ENAMETOOLONG;
    std::memcpy(walk.End + folderLength, target, static_cast<size_t>(length) + 1);
  }
  return ELOOP;
}
