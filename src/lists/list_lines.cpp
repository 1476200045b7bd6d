// The line reader of lists: blocks of the file, split at LF, the CR of CR LF and a leading
// byte-order mark removed.

#include "lists/list_lines.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace {

// Bytes read from the descriptor at a time.
constexpr size_t BlockBytes = size_t{64} * 1024;

// The UTF-8 byte-order mark.
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// Refills the block when it is used up; false at the end of the file or on a failure (error set).
bool FillBlock(LineReader& reader, std::string& error) {
  if (reader.Next < reader.End) return true;
  if (reader.Ended) return false;
  for (;;) {
    ssize_t got = read(reader.Descriptor, reader.Block.data(), reader.Block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = strerror(errno);
      return false;
    }
    reader.Next = 0;
    reader.End = static_cast<size_t>(got);
    if (got == 0) reader.Ended = true;
    return got > 0;
  }
}

// Appends count bytes to line as far as MaxLineBytes allows; sets cut when some do not fit.
void KeepBytes(std::string& line, const char* bytes, size_t count, bool& cut) {
  size_t room = MaxLineBytes - line.size();
  if (count > room) {
    cut = true;
    count = room;
  }
  line.append(bytes, count);
}

}  // namespace

void StartLines(LineReader& reader, int descriptor) {
  reader.Descriptor = descriptor;
  reader.Block.resize(BlockBytes);
  reader.Next = reader.End = 0;
  reader.Number = 0;
  reader.Ended = false;
}

LineRead ReadLine(LineReader& reader, std::string& line, bool& cut, std::string& error) {
  line.clear();
  cut = false;
  error.clear();
  bool any = false;
  bool ended = false;
  while (!ended) {
    if (!FillBlock(reader, error)) {
      if (!error.empty()) return LineRead::Failed;
      break;
    }
    const char* start = reader.Block.data() + reader.Next;
    size_t count = reader.End - reader.Next;
    const void* newline = memchr(start, '\n', count);
    if (newline != nullptr) {
      count = static_cast<size_t>(static_cast<const char*>(newline) - start);
      ended = true;
    }
    KeepBytes(line, start, count, cut);
    reader.Next += count + (ended ? 1 : 0);
    any = true;
  }
  if (!any) return LineRead::End;
  ++reader.Number;
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  if (reader.Number == 1 && line.compare(0, 3, ByteOrderMark) == 0) line.erase(0, 3);
  return LineRead::Line;
}
