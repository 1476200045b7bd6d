#pragma once
// A file written anew and put in place whole: the bytes go to a temporary file beside the file it
// replaces (so that the rename stays on one file system), which is flushed to the disk and renamed
// over the path only at the end, in the folder opened at the start. The path's symbolic links
// are followed only when their owner may be trusted, a link that leads to no file never makes
// one, and the temporary file is named and locked by its run, so that the next run removes what
// a killed run left behind. Heap-free, so that the platform's printer device may use it.

#include <climits>

// A file being replaced. FinalPath is where the file goes, with its links followed (a link stays a
// link); Link the link refused when the path cannot be followed; Folder the folder that holds the
// file, opened at the start; TemporaryName the file being written in it, empty when there is none.
struct ReplacedFile {
  char FinalPath[PATH_MAX] = {};
  char Link[PATH_MAX] = {};
  int Folder = -1;
  char Name[NAME_MAX + 1] = {};
  char TemporaryName[NAME_MAX + 1] = {};
};

// Follows the links of path into file.FinalPath and opens its folder. False with errno set when
// the file may not be written there: EPERM for a link owned by another user (not this user, not
// root, not the folder's owner) and ENOENT for a link that leads to no file, file.Link naming the
// link; ELOOP for links that cannot be followed; the folder's errno when it cannot be opened.
bool ResolveReplacedFile(const char* path, ReplacedFile& file);

// Why the link in file.Link was refused with error (EPERM or ENOENT), for the user; null when
// the failure is no refused link.
const char* RefusedLinkReason(const ReplacedFile& file, int error);

// Makes the temporary file beside file.FinalPath, with the mode of the file it replaces (or what
// the umask leaves of rw-rw-rw-), after removing the temporary files of this path that killed
// runs left; its descriptor, or -1 with errno set.
int OpenReplacedFile(ReplacedFile& file);

// Flushes and closes descriptor, renames the temporary file over the path and flushes the folder
// so that the rename lasts; false with errno set when that fails, the temporary file then removed
// and the path holding what it held.
bool FinishReplacedFile(ReplacedFile& file, int descriptor);

// Removes the temporary file, if any, leaving the path as it was, and lets the folder go.
// Async-signal-safe.
void DropReplacedFile(ReplacedFile& file);
