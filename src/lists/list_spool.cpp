// The label spool: a block of memory, and an unnamed temporary file (O_TMPFILE, else a file
// unlinked as soon as it is made) that takes each full block.

#include "lists/list_spool.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "base/files.h"

namespace {

// Most bytes one label takes in the spool: its line count, and each line's length and bytes.
constexpr size_t MaxSpooledLabel = 1 + MessageLineCount * sizeof(LabelLine);

// The flag of a label of UTF-8 lines, in the byte of its line count.
constexpr unsigned char Utf8Flag = 0x80;

// A line goes in and out of the spool as a copy of the whole counted string, a copy of fixed
// size; the block has room behind its end for the bytes such a copy takes beyond a short line.
constexpr size_t BlockSlack = sizeof(LabelLine);
static_assert(sizeof(LabelLine) == 1 + sizeof(LabelLine::Chars));

// The folder for the temporary file: TMPDIR when set, else /tmp.
std::string TemporaryFolder() {
  const char* folder = getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A new temporary file that has no name, open for reading and writing; -1 with errno set.
int OpenUnnamedFile() {
  const std::string folder = TemporaryFolder();
  int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  // File systems without O_TMPFILE: a named file, unlinked at once.
  std::string pattern = folder + "/stikwell-list-XXXXXX";
  descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(pattern.c_str());
  return descriptor;
}

// Moves the block into the temporary file, made on first use; false with the reason in fault.
bool FlushBlock(LabelSpool& spool, ListFault& fault) {
  if (spool.File < 0) spool.File = OpenUnnamedFile();
  if (spool.File < 0 || !WriteAll(spool.File, spool.Block.data(), spool.Used)) {
    SetFault(fault, 0,
             std::string("cannot keep the list's labels in a temporary file: ") + strerror(errno),
             ExitNoInput);
    return false;
  }
  spool.Used = 0;
  return true;
}

// Reads more of the file behind the labels not yet read; false with the reason in fault.
bool ReadMoreLabels(LabelSpool& spool, ListFault& fault) {
  const size_t rest = spool.Used - spool.Next;
  std::memmove(spool.Block.data(), spool.Block.data() + spool.Next, rest);
  spool.Next = 0;
  spool.Used = rest;
  while (!spool.FileEnded && spool.Used < SpoolMemoryBytes) {
    ssize_t got = read(spool.File, spool.Block.data() + spool.Used, SpoolMemoryBytes - spool.Used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetFault(fault, 0, std::string("cannot read back the list's labels: ") + strerror(errno),
               ExitNoInput);
      return false;
    }
    if (got == 0) spool.FileEnded = true;
    spool.Used += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool SpoolLabel(LabelSpool& spool, const LabelText& label, ListFault& fault) {
  if (spool.Block.empty()) spool.Block.resize(SpoolMemoryBytes + BlockSlack);
  if (spool.Used + MaxSpooledLabel > SpoolMemoryBytes && !FlushBlock(spool, fault)) return false;
  int lines = MessageLineCount;
  while (lines > 0 && label.Line[lines - 1].Length == 0) --lines;
  unsigned char* at = spool.Block.data() + spool.Used;
  *at++ = static_cast<unsigned char>(lines | (label.Utf8 ? Utf8Flag : 0));
  for (int n = 0; n < lines; ++n) {
    std::memcpy(at, &label.Line[n], sizeof(LabelLine));
    at += 1 + label.Line[n].Length;
  }
  spool.Used = static_cast<size_t>(at - spool.Block.data());
  ++spool.Labels;
  return true;
}

bool RewindSpool(LabelSpool& spool, ListFault& fault) {
  spool.Next = 0;
  if (spool.File < 0) return true;
  if (!FlushBlock(spool, fault)) return false;
  if (lseek(spool.File, 0, SEEK_SET) != 0) {
    SetFault(fault, 0, std::string("cannot read back the list's labels: ") + strerror(errno),
             ExitNoInput);
    return false;
  }
  spool.FileEnded = false;
  return ReadMoreLabels(spool, fault);
}

ListRead ReadSpooledLabel(LabelSpool& spool, LabelText& label, ListFault& fault) {
  if (spool.File >= 0 && !spool.FileEnded && spool.Used - spool.Next < MaxSpooledLabel &&
      !ReadMoreLabels(spool, fault))
    return ListRead::Stopped;
  if (spool.Next >= spool.Used) return ListRead::End;
  const unsigned char* at = spool.Block.data() + spool.Next;
  label.Utf8 = (*at & Utf8Flag) != 0;
  const int lines = *at++ & ~Utf8Flag;
  for (int n = 0; n < MessageLineCount; ++n) {
    LabelLine& line = label.Line[n];
    if (n >= lines) {
      line.Length = 0;
      continue;
    }
    const unsigned char length = *at;  // from the spool, not from the copy just written
    std::memcpy(&line, at, sizeof(LabelLine));
    at += 1 + length;
  }
  spool.Next = static_cast<size_t>(at - spool.Block.data());
  return ListRead::Item;
}

void CloseSpool(LabelSpool& spool) {
  if (spool.File >= 0) close(spool.File);
  spool = {};
}
