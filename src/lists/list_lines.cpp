// The line reader of lists: blocks of the file, split at LF, the CR of CR LF and a leading
// byte-order mark removed. A line is handed out where it lies in the block; the start of a line
// that runs past the block's end is moved to the block's start before more is read after it.

#include "lists/list_lines.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bytes read from the descriptor at a time, at least.
constexpr size_t BlockBytes = size_t{64} * 1024;

// The fault of a line longer than MaxLineBytes.
const std::string LongLineFault = "line longer than " + std::to_string(MaxLineBytes) + " bytes";

// The UTF-8 byte-order mark.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// What reading more into the block gave.
enum class MoreRead { Bytes, End, Failed };

// Reads more bytes after End into the block; Failed leaves the reason in error. Kept out of
// ReadLine, as the other rare paths below, so that the usual line costs no more than its search.
[[gnu::noinline]] MoreRead ReadMore(LineReader& reader, std::string& error) {
  if (reader.Ended) return MoreRead::End;
  if (reader.Decoder != nullptr) {
    const long made =
        DecodeMore(*reader.Decoder, reader.Descriptor, reader.Block.data() + reader.End,
                   reader.Block.size() - reader.End, error);
    if (made < 0) return MoreRead::Failed;
    reader.End += static_cast<size_t>(made);
    if (made == 0) reader.Ended = true;
    return made > 0 ? MoreRead::Bytes : MoreRead::End;
  }
  for (;;) {
    ssize_t got =
        read(reader.Descriptor, reader.Block.data() + reader.End, reader.Block.size() - reader.End);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = strerror(errno);
      return MoreRead::Failed;
    }
    reader.End += static_cast<size_t>(got);
    if (got == 0) reader.Ended = true;
    return got > 0 ? MoreRead::Bytes : MoreRead::End;
  }
}

// Moves the bytes not handed out to the start of the block.
void MoveRestToStart(LineReader& reader) {
  const size_t rest = reader.End - reader.Next;
  if (rest > 0 && reader.Next > 0)
    std::memmove(reader.Block.data(), reader.Block.data() + reader.Next, rest);
  reader.Next = 0;
  reader.End = rest;
}

// Reads past the rest of a line longer than MaxLineBytes, up to and with its LF; false on a
// failure (error set).
[[gnu::noinline]] bool SkipLongLine(LineReader& reader, std::string& error) {
  reader.Next = reader.End = 0;
  for (;;) {
    const MoreRead more = ReadMore(reader, error);
    if (more != MoreRead::Bytes) return more == MoreRead::End;
    const void* newline = memchr(reader.Block.data(), '\n', reader.End);
    if (newline != nullptr) {
      reader.Next =
          static_cast<size_t>(static_cast<const char*>(newline) - reader.Block.data()) + 1;
      return true;
    }
    reader.End = 0;
  }
}

// The fault of line number, left by the decoder: the first byte of it that its encoding lacks.
[[gnu::noinline]] void TakeDecoderFault(LineReader& reader, std::string& fault) {
  std::deque<BadByte>& bad = reader.Decoder->Bad;
  while (!bad.empty() && bad.front().Line < reader.Number) bad.pop_front();
  if (bad.empty() || bad.front().Line != reader.Number) return;
  char text[96];
  snprintf(text, sizeof text, "column %ld: byte %02Xh is not a character of ", bad.front().Column,
           static_cast<unsigned>(bad.front().Value));
  fault = text + reader.Decoder->Name;
  bad.pop_front();
}

}  // namespace

void StartLines(LineReader& reader, int descriptor) {
  reader.Descriptor = descriptor;
  reader.Block.resize(MaxLineBytes + BlockBytes);
  reader.Next = reader.End = 0;
  reader.Number = 0;
  reader.Ended = false;
}

LineRead ReadLine(LineReader& reader, std::string_view& line, std::string& fault,
                  std::string& error) {
  fault.clear();
  size_t searched = reader.Next;  // bytes before this one hold no LF
  const char* newline = nullptr;
  for (;;) {
    newline = FindLineEnd(reader.Block.data() + searched, reader.End - searched);
    if (newline != nullptr) break;
    if (reader.End - reader.Next > MaxLineBytes) {
      fault = LongLineFault;
      if (!SkipLongLine(reader, error)) return LineRead::Failed;
      line = {};
      ++reader.Number;
      return LineRead::Line;
    }
    searched = reader.End - reader.Next;
    MoveRestToStart(reader);
    const MoreRead more = ReadMore(reader, error);
    if (more == MoreRead::Failed) return LineRead::Failed;
    if (more == MoreRead::End) break;
  }
  const char* start = reader.Block.data() + reader.Next;
  const char* stop = newline != nullptr ? newline : reader.Block.data() + reader.End;
  if (newline == nullptr && stop == start) return LineRead::End;
  reader.Next = static_cast<size_t>(stop - reader.Block.data()) + (newline != nullptr ? 1 : 0);
  ++reader.Number;
  if (static_cast<size_t>(stop - start) > MaxLineBytes) {
    fault = LongLineFault;
    line = {};
    return LineRead::Line;
  }
  if (reader.Decoder != nullptr && !reader.Decoder->Bad.empty()) TakeDecoderFault(reader, fault);
  line = std::string_view(start, static_cast<size_t>(stop - start));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (reader.Number == 1 && line.substr(0, 3) == ByteOrderMark) line.remove_prefix(3);
  return LineRead::Line;
}
