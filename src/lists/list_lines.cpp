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

// Reads more bytes after End into the block: Item, End, or Stopped with the reason in fault.
// Kept out of ReadLine, as the other rare paths below, so that the usual line costs no more than
// its search.
[[gnu::noinline]] ListRead ReadMore(LineReader& reader, ListFault& fault) {
  if (reader.Ended) return ListRead::End;
  if (reader.Decoder != nullptr) {
    size_t made = 0;
    const ListRead read =
        DecodeMore(*reader.Decoder, reader.Descriptor, reader.Block.data() + reader.End,
                   reader.Block.size() - reader.End, made, fault);
    reader.End += made;
    if (read == ListRead::End) reader.Ended = true;
    return read;
  }
  for (;;) {
    ssize_t got =
        read(reader.Descriptor, reader.Block.data() + reader.End, reader.Block.size() - reader.End);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetFault(fault, 0, strerror(errno), ExitNoInput);
      return ListRead::Stopped;
    }
    reader.End += static_cast<size_t>(got);
    if (got == 0) reader.Ended = true;
    return got > 0 ? ListRead::Item : ListRead::End;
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
// failure (fault set).
[[gnu::noinline]] bool SkipLongLine(LineReader& reader, ListFault& fault) {
  reader.Next = reader.End = 0;
  for (;;) {
    const ListRead more = ReadMore(reader, fault);
    if (more != ListRead::Item) return more == ListRead::End;
    const void* newline = memchr(reader.Block.data(), '\n', reader.End);
    if (newline != nullptr) {
      reader.Next =
          static_cast<size_t>(static_cast<const char*>(newline) - reader.Block.data()) + 1;
      return true;
    }
    reader.End = 0;
  }
}

// The fault of the line just handed out, left by the decoder: the first byte of it that its
// encoding lacks. Bad with fault set, else Item.
[[gnu::noinline]] ListRead TakeDecoderFault(LineReader& reader, ListFault& fault) {
  std::deque<BadByte>& bad = reader.Decoder->Bad;
  while (!bad.empty() && bad.front().Line < reader.Number) bad.pop_front();
  if (bad.empty() || bad.front().Line != reader.Number) return ListRead::Item;
  char text[96];
  snprintf(text, sizeof text, "column %ld: byte %02Xh is not a character of ", bad.front().Column,
           static_cast<unsigned>(bad.front().Value));
  SetFault(fault, reader.Number, text + reader.Decoder->Name);
  bad.pop_front();
  return ListRead::Bad;
}

// True when the decoder noted a bad byte after the last LF: a character cut off at the end of
// the list, after the last line handed out.
bool HasBadByteAtEnd(const LineReader& reader) {
  return reader.Decoder != nullptr && !reader.Decoder->Bad.empty() &&
         reader.Decoder->Bad.back().Line > reader.Number;
}

}  // namespace

void StartLines(LineReader& reader, int descriptor) {
  reader.Descriptor = descriptor;
  reader.Block.resize(MaxLineBytes + BlockBytes);
  reader.Next = reader.End = 0;
  reader.Number = 0;
  reader.Ended = false;
}

ListRead ReadLine(LineReader& reader, std::string_view& line, ListFault& fault) {
  size_t searched = reader.Next;  // bytes before this one hold no LF
  const char* newline = nullptr;
  for (;;) {
    newline = FindLineEnd(reader.Block.data() + searched, reader.End - searched);
    if (newline != nullptr) break;
    if (reader.End - reader.Next > MaxLineBytes) {
      if (!SkipLongLine(reader, fault)) return ListRead::Stopped;
      line = {};
      ++reader.Number;
      SetFault(fault, reader.Number, LongLineFault);
      return ListRead::Bad;
    }
    searched = reader.End - reader.Next;
    MoveRestToStart(reader);
    const ListRead more = ReadMore(reader, fault);
    if (more == ListRead::Stopped) return ListRead::Stopped;
    if (more == ListRead::End) break;
  }
  const char* start = reader.Block.data() + reader.Next;
  const char* stop = newline != nullptr ? newline : reader.Block.data() + reader.End;
  // Nothing after the last LF: the end, unless a character was cut off there.
  if (newline == nullptr && stop == start && !HasBadByteAtEnd(reader)) return ListRead::End;
  reader.Next = static_cast<size_t>(stop - reader.Block.data()) + (newline != nullptr ? 1 : 0);
  ++reader.Number;
  if (static_cast<size_t>(stop - start) > MaxLineBytes) {
    line = {};
    SetFault(fault, reader.Number, LongLineFault);
    return ListRead::Bad;
  }
  line = std::string_view(start, static_cast<size_t>(stop - start));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (reader.Number == 1 && line.substr(0, 3) == ByteOrderMark) line.remove_prefix(3);
  if (reader.Decoder != nullptr && !reader.Decoder->Bad.empty())
    return TakeDecoderFault(reader, fault);
  return ListRead::Item;
}
