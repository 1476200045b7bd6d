// A file's size and SHA-256 (nettle), read in blocks so that memory stays flat in its size.

#include "runs/file_stamp.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Bytes read at a time.
constexpr size_t BlockBytes = size_t{64} * 1024;

// The digest as lower-case hex.
std::string HexDigest(const uint8_t (&digest)[SHA256_DIGEST_SIZE]) {
  std::string text;
  for (uint8_t byte : digest) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

}  // namespace

bool StampFile(const std::string& path, FileStamp& stamp, std::string& error) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    error = std::strerror(errno);
    return false;
  }
  sha256_ctx context;
  sha256_init(&context);
  long long size = 0;
  static unsigned char block[BlockBytes];
  for (;;) {
    const ssize_t got = read(file, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      close(file);
      return false;
    }
    if (got == 0) break;
    sha256_update(&context, static_cast<size_t>(got), block);
    size += got;
  }
  close(file);
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  stamp.Path = path;
  stamp.Size = size;
  stamp.Digest = HexDigest(digest);
  return true;
}

std::string StampDifference(const FileStamp& then, const FileStamp& now) {
  if (then.Size != now.Size)
    return "its size is " + std::to_string(now.Size) + " bytes, the journal's " +
           std::to_string(then.Size);
  if (then.Digest != now.Digest) return "its bytes differ from the journal's (SHA-256)";
  return {};
}
