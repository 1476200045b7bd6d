// Saving and reading the journal's file. The save is the form file's: the replaced file of base
// (links followed, a temporary file beside, the old mode, fsync, rename, the folder synced) with
// the signals that end a run held while it goes on, so that a Ctrl-C or a hang-up ends the run
// only between saves.

#include "runs/journal_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/files.h"
#include "base/held_signals.h"
#include "base/replaced_file.h"

namespace {

// The largest journal read: far above any run's (a line per job).
constexpr size_t MaxJournalBytes = size_t{64} * 1024 * 1024;

// Writes text as the file at path; false with errno set.
bool WriteReplaced(const std::string& path, const std::string& text) {
  ReplacedFile file;
  if (!ResolveReplacedFile(path.c_str(), file)) return false;
  const int descriptor = OpenReplacedFile(file);
  if (descriptor < 0) return false;
  if (!WriteAll(descriptor, text.data(), text.size())) {
    const int error = errno;
    close(descriptor);
    DropReplacedFile(file);
    errno = error;
    return false;
  }
  return FinishReplacedFile(file, descriptor);
}

// Reads the whole file at path into text; false with errno set.
bool ReadWhole(const std::string& path, std::string& text) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  char block[65536];
  for (;;) {
    const ssize_t got = read(file, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || text.size() > MaxJournalBytes) {
      const int error = got < 0 ? errno : text.size() > MaxJournalBytes ? EFBIG : 0;
      close(file);
      errno = error;
      return got == 0;
    }
    text.append(block, static_cast<size_t>(got));
  }
}

}  // namespace

Outcome SaveJournal(const std::string& path, const Journal& journal) {
  const std::string text = FormatJournal(journal);
  HeldSignals held = HoldEndingSignals();
  const bool saved = WriteReplaced(path, text);
  const int error = errno;
  ReleaseSignals(held);
  if (saved) return {};
  return Failure(ExitCantCreate, "cannot save the journal " + path + ": " + std::strerror(error));
}

Outcome ReadJournal(const std::string& path, Journal& journal) {
  std::string text;
  if (!ReadWhole(path, text)) return Failure(ExitNoInput, path + ": " + std::strerror(errno));
  long line = 0;
  std::string fault;
  if (!ParseJournal(text, journal, line, fault))
    return Failure(ExitDataError, path + ":" + std::to_string(line) + ": " + fault);
  return {};
}
