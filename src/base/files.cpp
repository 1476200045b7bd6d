// Whole writes and the walk along symbolic links.

#include "base/files.h"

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
