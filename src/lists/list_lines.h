#pragma once
// Reading a list line by line from a descriptor, in blocks, with a bound on what a line keeps.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lists/list_encoding.h"
#include "lists/list_fault.h"

// Bytes of one line that are kept; the rest of a longer line is read past and dropped.
inline constexpr size_t MaxLineBytes = size_t{64} * 1024;

// A line reader over one descriptor.
struct LineReader {
  int Descriptor = -1;             // read from its current offset on
  std::vector<char> Block;         // bytes read and not yet handed out, with room for a whole line
  size_t Next = 0;                 // first byte of Block not handed out
  size_t End = 0;                  // end of the bytes in Block
  long Number = 0;                 // number of the line last handed out, 1 for the first
  bool Ended = false;              // the descriptor has no more bytes
  ListDecoder* Decoder = nullptr;  // turns another encoding into UTF-8; null for UTF-8 lists
};

// Starts reading descriptor from its current offset.
void StartLines(LineReader& reader, int descriptor);

// Reads the next line without its LF or CR LF end (a byte-order mark before the first line is
// dropped). line points into the reader's block and stays valid until the next read. Bad for a
// line that cannot be used, with what is wrong and its line in fault: longer than MaxLineBytes
// (line then holds nothing), or a byte its encoding does not have (a character cut off at the end
// of the list too, on a line of its own when it follows the last LF). Stopped with the reason in
// fault, which names no line, when reading fails.
ListRead ReadLine(LineReader& reader, std::string_view& line, ListFault& fault);

// The first LF in bytes[0, count), or nullptr. Lines are short, so the first words are tested
// here, eight bytes at a time, before the library's search takes over for a long line.
inline const char* FindLineEnd(const char* bytes, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t Highs = 0x8080808080808080;
    constexpr size_t ShortLine = 64;
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= count && at < ShortLine; at += sizeof(uint64_t)) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + at, sizeof word);
      word ^= Ones * '\n';
      // The lowest flagged byte is the first LF: a borrow only flags bytes after a zero one.
      const uint64_t zeros = (word - Ones) & ~word & Highs;
      if (zeros != 0) return bytes + at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
    }
    bytes += at;
    count -= at;
  }
  return static_cast<const char*>(memchr(bytes, '\n', count));
}

// ReadLine for the usual line, in line where the caller stands: a UTF-8 list past its first
// line, the line and its LF whole in the block. False, with nothing read, for every other case,
// which ReadLine then takes.
inline bool TakeBlockLine(LineReader& reader, std::string_view& line) {
  if (reader.Decoder != nullptr || reader.Number == 0) return false;
  const char* start = reader.Block.data() + reader.Next;
  const char* newline = FindLineEnd(start, reader.End - reader.Next);
  if (newline == nullptr) return false;
  auto length = static_cast<size_t>(newline - start);
  if (length > MaxLineBytes) return false;
  reader.Next += length + 1;
  ++reader.Number;
  if (length > 0 && start[length - 1] == '\r') --length;
  line = std::string_view(start, length);
  return true;
}
