#pragma once
// A file written anew and put in place whole: the bytes go to a temporary file beside the file it
// replaces (so that the rename stays on one file system), which is flushed to the disk and renamed
// over the path only at the end. Heap-free, so that the platform's printer device may use it.

#include <climits>

// A file being replaced. FinalPath is where the file goes, with its links followed (a link stays a
// link); TemporaryPath the file being written, empty when there is none.
struct ReplacedFile {
  char FinalPath[PATH_MAX] = {};
  char TemporaryPath[PATH_MAX] = {};
};

// Follows the links of path into file.FinalPath; false (errno ELOOP) when they cannot be followed.
bool ResolveReplacedFile(const char* path, ReplacedFile& file);

// Makes the temporary file beside file.FinalPath, with the mode of the file it replaces (or what
// the umask leaves of rw-rw-rw-); its descriptor, or -1 with errno set.
int OpenReplacedFile(ReplacedFile& file);

// Flushes and closes descriptor, renames the temporary file over the path and flushes the folder
// so that the rename lasts; false with errno set when that fails, the temporary file then removed
// and the path holding what it held.
bool FinishReplacedFile(ReplacedFile& file, int descriptor);

// Removes the temporary file, if any, leaving the path as it was. Async-signal-safe.
void DropReplacedFile(ReplacedFile& file);
