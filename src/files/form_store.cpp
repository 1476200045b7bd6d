// The form file of the form on the terminal: its link chain and folder found once, the lock that
// keeps a second run off it, and the save relative to that folder.
//
// The lock is an flock on the form file itself, not on a file beside it: nothing is left in the
// user's folder. A save replaces the file by a new one, so the new file is locked before it is
// renamed over the old one, and the old one is let go only after the rename; a run that locked
// the old file in between finds that the name no longer leads to what it locked, and tries again.

#include "files/form_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/held_signals.h"
#include "base/run_temporary.h"
#include "files/form_file.h"

namespace {

// Symbolic links followed to find the form file, as the kernel follows them.
constexpr int MostLinksFollowed = 40;

// Mode of a form file made by the first save; the umask takes its share.
constexpr mode_t NewFileMode = 0666;

// Temporary files of saves are named this, then the pid of their run, '-' and a random part.
constexpr char TemporaryPrefix[] = ".stikwell-form-";

// Times the start looks again when the form was replaced while it was being locked.
constexpr int LockTries = 16;

// One symbolic link on the way from FORM to the form file, as found at the start.
struct LinkHop {
  std::string Path;  // the link as the way to it names it
  dev_t Device = 0;
  ino_t Inode = 0;
  uid_t Owner = 0;
  std::string Text;  // what it points to
};

// The chain of links from FORM, and the path of the file it ends at (which may not exist).
struct LinkChain {
  std::vector<LinkHop> Hops;
  std::string End;
};

// Which file a name held: none, or one by device, inode, size and modification time.
struct FileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified = {};
};

// The form file of this run.
struct FormStoreState {
  std::string Path;        // FORM as given
  LinkChain Chain;         // the links found at the start
  std::string FolderPath;  // the folder of the file, by the chain's end
  std::string Name;        // the file's name in that folder
  int Folder = -1;         // the folder, opened once; again only when it was removed
  FileIdentity Known;      // the file as this run last read or wrote it
  int Held = -1;           // the form file as last read or written, locked
  bool ReadOnly = false;   // found not writable by this user
};

FormStoreState Store;

// The folder part of path, for opening the folder.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of path, the name inside its folder.
std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links from path, noting each; errno text, or empty. Relative link texts
// count from the link's own folder.
std::string WalkLinks(const std::string& path, LinkChain& chain) {
  chain = {};
  std::string at = path;
  for (int hop = 0; hop < MostLinksFollowed; ++hop) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0) {
      if (errno != ENOENT) return std::strerror(errno);
      chain.End = at;
      return {};
    }
    if (!S_ISLNK(info.st_mode)) {
      chain.End = at;
      return {};
    }
    char text[PATH_MAX];
    ssize_t length = readlink(at.c_str(), text, sizeof text - 1);
    if (length < 0) return std::strerror(errno);
    LinkHop link{at, info.st_dev, info.st_ino, info.st_uid, std::string(text, length)};
    std::string next = link.Text;
    size_t slash = at.rfind('/');
    if (!next.empty() && next.front() != '/' && slash != std::string::npos)
      next.insert(0, at, 0, slash + 1);
    chain.Hops.push_back(std::move(link));
    at = next;
  }
  return std::strerror(ELOOP);
}

// Whether two links are the same link with the same text.
bool SameLink(const LinkHop& a, const LinkHop& b) {
  return a.Device == b.Device && a.Inode == b.Inode && a.Text == b.Text;
}

// The identity of a file from its status.
FileIdentity IdentityOf(const struct stat& info) {
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// Whether a file's status shows the file known.
bool IsKnownFile(const struct stat& info, const FileIdentity& known) {
  return known.Exists && info.st_dev == known.Device && info.st_ino == known.Inode &&
         info.st_size == known.Size && info.st_mtim.tv_sec == known.Modified.tv_sec &&
         info.st_mtim.tv_nsec == known.Modified.tv_nsec;
}

// Whether this user may write the file named name in folder. Root may write any file, so for
// root a file that no one may write (mode 444) counts as read-only, as it is meant.
bool MayWrite(int folder, const std::string& name, const struct stat& info) {
  if (geteuid() == 0) return (info.st_mode & 0222) != 0;
  return faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// Opens the folder of the form file; false when it is not there (yet).
bool OpenFolder() {
  if (Store.Folder >= 0) close(Store.Folder);
  Store.Folder = open(Store.FolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return Store.Folder >= 0;
}

// Whether the folder opened is still in the file system (not removed).
bool FolderStillThere() {
  struct stat info {};
  return Store.Folder >= 0 && fstat(Store.Folder, &info) == 0 && info.st_nlink > 0;
}

// Opens the form file and locks it, unless it is read-only; the error stops the run.
Outcome OpenAndLock(int& file) {
  for (int tries = 0; tries < LockTries; ++tries) {
    file = openat(Store.Folder, Store.Name.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) return {};
    if (file < 0) return Failure(ExitNoInput, Store.Path + ": " + std::strerror(errno));
    struct stat opened {};
    if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) return {};
    Store.ReadOnly = !MayWrite(Store.Folder, Store.Name, opened);
    if (Store.ReadOnly) return {};
    if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(file);
      file = -1;
      return Failure(ExitTryLater, Store.Path + ": already open in another run of stikwell");
    }
    struct stat named {};
    if (fstatat(Store.Folder, Store.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      return {};
    close(file);  // replaced by a save of the run that holds it: look again
    file = -1;
  }
  return Failure(ExitTryLater, Store.Path + ": already open in another run of stikwell");
}

// Reads the open form file over form and notes it as the file known.
Outcome ReadOpenedFile(int file, LabelFormRecord& form) {
  std::string text;
  std::string reason = ReadFormDescriptor(file, text);
  if (!reason.empty()) return Failure(ExitNoInput, Store.Path + ": " + reason);
  Outcome error = ParseFormText(Store.Path, text, form);
  if (error.Failed()) return error;
  struct stat info {};
  if (fstat(file, &info) == 0) Store.Known = IdentityOf(info);
  KeepFormFileFromPrinting(file);
  return {};
}

// Gives the new file the old file's owner and group, or its group alone, as far as this user may:
// a save by root (sudo) leaves another user's form that user's. Otherwise it is the saver's.
void KeepOwner(int file, const struct stat& old) {
  if (fchown(file, old.st_uid, old.st_gid) == 0) return;
  int ignored = fchown(file, static_cast<uid_t>(-1), old.st_gid);
  (void)ignored;
}

// Gives the new file the old file's owner and mode, or for a first save the mode of a new file
// under the umask; false with errno set when the mode cannot be set. The owner goes first, since
// a change of owner clears the set-id bits that the mode then puts back.
bool MatchOldFile(int file, const struct stat* old) {
  if (old == nullptr) {
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(file, NewFileMode & ~mask) == 0;
  }
  KeepOwner(file, *old);
  return fchmod(file, old->st_mode & 07777) == 0;
}

// Writes all of text to file; false with errno set when it cannot.
bool WriteAllText(int file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(file, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// Writes text as the form file: a new file, fsync, renamed over the old one (old, or null when
// there is none), the folder synced. The new file becomes the one known and held.
FormSaveOutcome WriteFormText(const std::string& text, const struct stat* old) {
  char temporary[NAME_MAX + 1];
  int file = MakeRunTemporary(Store.Folder, TemporaryPrefix, temporary);
  if (file < 0) return {FormSaveResult::Failed, std::strerror(errno)};
  struct stat written {};
  bool ready = MatchOldFile(file, old) && WriteAllText(file, text) && fsync(file) == 0 &&
               fstat(file, &written) == 0;
  if (ready && renameat(Store.Folder, temporary, Store.Folder, Store.Name.c_str()) == 0) {
    fsync(Store.Folder);
    if (Store.Held >= 0) close(Store.Held);
    Store.Held = file;
    Store.Known = IdentityOf(written);
    KeepFormFileFromPrinting(file);
    return {};
  }
  const int error = errno;
  unlinkat(Store.Folder, temporary, 0);
  close(file);
  return {FormSaveResult::Failed, std::strerror(error)};
}

// What the chain of links from FORM is now against the start's: empty when the same, else the
// result that refuses the save.
FormSaveOutcome CheckLinkChain() {
  LinkChain now;
  std::string reason = WalkLinks(Store.Path, now);
  if (!reason.empty()) return {FormSaveResult::Failed, reason};
  const std::vector<LinkHop>& start = Store.Chain.Hops;
  for (size_t i = 0; i < now.Hops.size(); ++i) {
    if (i >= start.size() || !SameLink(now.Hops[i], start[i]))
      return {FormSaveResult::ReplacedByLink, {}};
  }
  if (now.Hops.size() < start.size()) return {FormSaveResult::ChangedOnDisk, {}};
  return {};
}

// The save with the signals held: the checks against the start and the last save, then the
// write.
FormSaveOutcome SaveHeld(const std::string& text) {
  FormSaveOutcome chain = CheckLinkChain();
  if (chain.Result != FormSaveResult::Saved) return chain;
  if (!FolderStillThere() && !OpenFolder()) return {FormSaveResult::Failed, std::strerror(errno)};
  struct stat now {};
  if (fstatat(Store.Folder, Store.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return {FormSaveResult::Failed, std::strerror(errno)};
    // Not there (not yet, or removed since): made anew.
    return WriteFormText(text, nullptr);
  }
  if (S_ISLNK(now.st_mode)) return {FormSaveResult::ReplacedByLink, {}};
  if (!IsKnownFile(now, Store.Known)) return {FormSaveResult::ChangedOnDisk, {}};
  if (!MayWrite(Store.Folder, Store.Name, now)) return {FormSaveResult::ReadOnly, {}};
  return WriteFormText(text, &now);
}

}  // namespace

Outcome OpenFormStore(const std::string& path, LabelFormRecord& form) {
  if (Store.Folder >= 0) close(Store.Folder);
  if (Store.Held >= 0) close(Store.Held);
  Store = {};
  Store.Path = path;
  std::string reason = WalkLinks(path, Store.Chain);
  if (!reason.empty()) return Failure(ExitNoInput, path + ": " + reason);
  for (const LinkHop& link : Store.Chain.Hops) {
    if (!LinkOwnerTrusted(link.Path.c_str(), link.Owner))
      return Failure(ExitNoInput, path + ": the link " + link.Path +
                                      " is owned by another user and is not followed");
  }
  Store.FolderPath = FolderOf(Store.Chain.End);
  Store.Name = NameOf(Store.Chain.End);
  if (Store.Name.empty() || Store.Name == "." || Store.Name == "..")
    return Failure(ExitNoInput, path + ": " + std::strerror(EISDIR));
  if (!OpenFolder()) {
    // No folder yet: the first save that finds it makes the file.
    if (errno == ENOENT) return {};
    return Failure(ExitNoInput, path + ": " + std::strerror(errno));
  }
  RemoveDeadRunTemporaries(Store.Folder, TemporaryPrefix);
  int file = -1;
  Outcome error = OpenAndLock(file);
  if (error.Failed() || file < 0) return error;
  error = ReadOpenedFile(file, form);
  if (error.Failed() || Store.ReadOnly) {
    close(file);
    return error;
  }
  Store.Held = file;
  return {};
}

FormSaveOutcome SaveFormStore(const LabelFormRecord& form) {
  if (Store.ReadOnly) return {FormSaveResult::ReadOnly, {}};
  const std::string text = FormatFormFile(form);
  const HeldSignals held = HoldEndingSignals();
  FormSaveOutcome outcome = SaveHeld(text);
  ReleaseSignals(held);
  return outcome;
}
