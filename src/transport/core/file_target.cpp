// The file kind: a regular file, or a path that is not yet anything. A stream is appended under a
// lock; a document is written anew beside the file it replaces and renamed over it at the close.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/replaced_file.h"
#include "platform/console_host.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

// Mode of a file created by printing to it; the umask takes its share.
constexpr mode_t CreatedFileMode = 0666;

// True when the folder that would hold path does not exist.
bool FolderMissing(const char* path) {
  char folder[PATH_MAX];
  if (std::strchr(path, '/') == nullptr) return false;
  if (!FolderOf(path, folder)) return true;
  struct stat info {};
  return stat(folder, &info) != 0 || !S_ISDIR(info.st_mode);
}

// Access denied for a link on the way to path that may not be followed, with the link named.
int RefuseLink(const char* link, const char* why) {
  char reason[ReasonRoom];
  std::snprintf(reason, sizeof reason, "the link %.200s %s", link, why);
  return FailBecause(DosErrorNumber(EACCES, DosErrorColumn::File), reason);
}

// The failure of a file target at path whose open failed with error: a folder that is not there
// is a path not found.
int FailOnFileErrno(int error, const char* path) {
  if (error == ENOENT && FolderMissing(path))
    return FailBecause(DosPathNotFound, std::strerror(error));
  return FailOnErrno(error, DosErrorColumn::File);
}

// Starts a document written anew at path: links are followed when their owner may be trusted (a
// link stays a link), a file kept from printing is refused, and the document goes to a temporary
// file beside the file it replaces, removed however the program ends unless the close renames it
// into place.
int OpenDocumentFile(const char* path) {
  PrinterDevice.Column = DosErrorColumn::File;
  ReplacedFile& document = PrinterDevice.Document;
  if (!ResolveReplacedFile(path, document)) {
    int error = errno;
    if (const char* why = RefusedLinkReason(document, error)) return RefuseLink(document.Link, why);
    return FailOnFileErrno(error, document.FinalPath);
  }
  struct stat info {};
  if (stat(document.FinalPath, &info) == 0) {
    if (int refused = RefuseKeptInfo(info); refused != 0) return refused;
  }
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) cleanupRegistered = std::atexit(RemoveDocumentFile) == 0;
  int descriptor = OpenReplacedFile(document);
  if (descriptor < 0) return FailOnFileErrno(errno, document.FinalPath);
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Ends a document's file: flushed to the disk and renamed over its path; on a failure the path
// keeps what it held.
int FinishDocumentFile() {
  int descriptor = PrinterDevice.Descriptor;
  PrinterDevice.Descriptor = -1;
  if (FinishReplacedFile(PrinterDevice.Document, descriptor)) return 0;
  return FailOnErrno(errno, DosErrorColumn::File);
}

// Opens a regular file for appending, creating it when missing, through links whose owner may be
// trusted only, and locks it for the job so that two jobs never mix; while another program holds
// it the job waits, and a break ends the wait. A file system without locks prints unlocked.
int OpenFileTarget(const PrinterTarget& target) {
  const char* path = target.Text;
  if (PrinterDevice.Format != nullptr) return OpenDocumentFile(path);
  PrinterDevice.Column = DosErrorColumn::File;
  TrustedLinkWalk walk;
  const int walked = WalkTrustedLinks(path, walk);
  if (walked == EPERM) return RefuseLink(walk.Link, "is owned by another user and is not followed");
  // The file the walk found, not a link put in its place since.
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (walked == 0 ? O_NOFOLLOW : 0);
  int descriptor = open(walked == 0 ? walk.End : path, flags, CreatedFileMode);
  if (descriptor < 0) return FailOnFileErrno(errno, path);
  // Before the lock: the form file is locked by the form itself.
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  PrinterDevice.Descriptor = descriptor;
  while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) HostCheckBreak();
  return 0;
}

// A document is renamed into place; a stream's file is closed.
int CloseFileTarget() {
  if (PrinterDevice.Document.TemporaryName[0] != '\0') return FinishDocumentFile();
  return CloseDescriptorTarget();
}

}  // namespace

void RemoveDocumentFile() { DropReplacedFile(PrinterDevice.Document); }

const TargetKind FileKind = {
    .Kind = PrinterTargetKind::File,
    .Open = OpenFileTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseFileTarget,
    .Status = ReadyTargetStatus,
};
