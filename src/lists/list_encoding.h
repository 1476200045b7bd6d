#pragma once
// Lists in an encoding other than UTF-8: the bytes read are turned into UTF-8 through iconv
// before they are split into lines, and a byte the encoding does not have is noted with the line
// and column where it stood.

#include <iconv.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "lists/list_fault.h"

// A byte that is not valid in the list's encoding: the line and column (1-based, in characters)
// where it stood and its value.
struct BadByte {
  long Line;
  long Column;
  unsigned char Value;
};

// The conversion of one list into UTF-8.
struct ListDecoder {
  iconv_t Converter = nullptr;  // from the list's encoding to UTF-8, once started
  std::string Name;             // the encoding as the user named it
  std::vector<char> Raw;        // bytes read and not yet converted
  size_t RawNext = 0;           // first byte of Raw not converted
  size_t RawEnd = 0;            // end of the bytes in Raw
  bool RawEnded = false;        // the descriptor has no more bytes
  long Line = 1;                // line of the next character made
  long Column = 1;              // column of the next character made
  std::deque<BadByte> Bad;      // the first bad byte of each line
};

// True when name means UTF-8, which the lists read without conversion.
bool IsUtf8Name(const std::string& name);

// True when iconv can convert from the encoding name to UTF-8.
bool IsKnownEncoding(const std::string& name);

// Starts converting from the encoding name; false when iconv does not know it.
bool StartDecoder(ListDecoder& decoder, const std::string& name);

// Reads from descriptor and converts into bytes[0, room): Item with the number of UTF-8 bytes
// made in made, End at the end of the list, Stopped with the reason in fault when reading fails.
ListRead DecodeMore(ListDecoder& decoder, int descriptor, char* bytes, size_t room, size_t& made,
                    ListFault& fault);

// Frees the converter.
void StopDecoder(ListDecoder& decoder);
