#pragma once
// Reading a list line by line from a descriptor, in blocks, with a bound on what a line keeps.

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_encoding.h"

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

// How a line read ended.
enum class LineRead { Line, End, Failed };

// Starts reading descriptor from its current offset.
void StartLines(LineReader& reader, int descriptor);

// Reads the next line without its LF or CR LF end (a byte-order mark before the first line is
// dropped). line points into the reader's block and stays valid until the next read. fault says
// what makes the line unusable, or is empty: longer than MaxLineBytes (line then holds nothing),
// or a byte its encoding does not have. Failed leaves the reason in error, which is left alone
// otherwise.
LineRead ReadLine(LineReader& reader, std::string_view& line, std::string& fault,
                  std::string& error);
