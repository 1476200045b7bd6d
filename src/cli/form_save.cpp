// The atomic save of a form file: a new file beside the old one, written, synced and renamed over
// it, with the old file's owner and mode, through any symbolic links.

#include "cli/form_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.h"
#include "cli/form_file.h"

namespace {

// Mode of a form file made by the first save; the umask takes its share.
constexpr mode_t NewFileMode = 0666;

// The file a save replaces: path, or the file its chain of symbolic links ends at (which may not
// exist yet). Relative link texts count from the link's own folder.
std::string FindSaveTarget(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.size() >= sizeof resolved) return path;
  // Where the walk stops short (a link that cannot be read, a loop), the save goes to where it
  // got to, as a plain write through the links would fail there too.
  FollowLinks(path.c_str(), resolved);
  return resolved;
}

// The folder of path, for the new file and the fsync of the rename.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives the new file the old file's owner and group, or its group alone, as far as this user may:
// a save by root (sudo) leaves another user's form that user's. Otherwise it is the saver's.
void KeepOwner(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) == 0) return;
  int ignored = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  (void)ignored;
}

// Gives the new file at descriptor the old file's owner and mode, or for a first save the mode of
// a new file under the umask; false with errno set when the mode cannot be set. The owner goes
// first, since a change of owner clears the set-id bits that the mode then puts back.
bool MatchOldFile(int descriptor, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) {
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(descriptor, NewFileMode & ~mask) == 0;
  }
  KeepOwner(descriptor, old);
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

// Makes the rename lasting: the folder that holds it is synced. The new file's content is on
// disk already and the rename is done, so a folder that cannot be opened or synced (a file
// system without directory fsync, a folder this user may not read) leaves a saved form that a
// crash may yet take back to the old one; there is nothing better to do, and the save stands.
void SyncFolder(const std::string& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)fsync(descriptor);
  close(descriptor);
}

}  // namespace

Outcome SaveFormFile(const std::string& path, const LabelFormRecord& form) {
  const std::string target = FindSaveTarget(path);
  const std::string folder = FolderOf(target);
  std::string temporary = folder + "/.stikwell-form-XXXXXX";
  int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return Failure(ExitCantCreate, std::strerror(errno));
  const std::string text = FormatFormFile(form);
  bool written = MatchOldFile(descriptor, target) &&
                 WriteAll(descriptor, text.data(), text.size()) && fsync(descriptor) == 0;
  int error = errno;
  if (close(descriptor) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) == 0) {
    SyncFolder(folder);
    return {};
  }
  if (written) error = errno;
  unlink(temporary.c_str());
  return Failure(ExitCantCreate, std::strerror(error));
}
