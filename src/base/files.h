#pragma once
// Small POSIX helpers shared by the host and the rooms around the form: writing whole buffers and
// following symbolic links. Heap-free, so that the platform may use them too.

#include <sys/types.h>

#include <climits>
#include <cstddef>

// Writes all count bytes to descriptor, going on after short writes and interrupts; false with
// errno set when the descriptor refuses them (a write of nothing is EIO).
bool WriteAll(int descriptor, const void* bytes, size_t count);

// Follows the symbolic links of path, as the kernel would, into resolved: the file the path ends
// at, which need not exist. Relative link texts count from the link's own folder. False when that
// cannot be told (a link that cannot be read, a loop, a name too long); resolved then holds the
// path as far as it was followed.
bool FollowLinks(const char* path, char (&resolved)[PATH_MAX]);

// The folder that holds path into folder: "." for a bare name, "/" for a name at the root; false
// when it does not fit.
bool FolderOf(const char* path, char (&folder)[PATH_MAX]);

// Whether a symbolic link owned by owner at linkPath may be followed by a program that writes
// through it: it belongs to this user, to root, or to the owner of the folder it is in, who could
// have replaced it anyway (the kernel's rule for protected links, kept in every folder).
bool LinkOwnerTrusted(const char* linkPath, uid_t owner);

// The walk along the symbolic links of a path that a file is written through.
struct TrustedLinkWalk {
  char End[PATH_MAX] = {};   // the file the path ends at, which need not exist
  char Link[PATH_MAX] = {};  // the last link followed, or the link refused; empty for none
  bool EndExists = false;    // End names a file (of any type)
};

// Follows the links of path as FollowLinks does, each one only when LinkOwnerTrusted allows it:
// 0, or EPERM with walk.Link naming the link refused, or the errno of a walk that cannot be told
// (ELOOP, ENAMETOOLONG, or what lstat said).
int WalkTrustedLinks(const char* path, TrustedLinkWalk& walk);
