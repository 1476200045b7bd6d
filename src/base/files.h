#pragma once
// Small POSIX helpers shared by the host and the rooms around the form: writing whole buffers and
// following symbolic links. Heap-free, so that the platform may use them too.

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
