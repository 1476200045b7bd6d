#pragma once
// The characters of a list: UTF-8 text turned into the bytes a label line prints.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "form/label_form.h"
#include "labels/label_row.h"
#include "lists/label_list.h"
#include "lists/list_fault.h"

// How a text fitted on a label line.
enum class LineFit {
  Fits,     // as it is
  Cut,      // its first LabelLineWidth characters (cut was asked for)
  TooLong,  // more than LabelLineWidth characters, not cut
  Bad,      // a character that cannot be printed; the fault's text says which
};

// Turns the UTF-8 (or ASCII) text of one label line into its printer bytes: printable ASCII as
// it is, with Cp437 each other character that code page 437 has as its byte, and with Utf8 each
// other character as its UTF-8 bytes, counted as one character, unless it takes no place of its
// own (a combining mark, or a default ignorable character of the Unicode data such as a
// zero-width or bidirectional control), is a noncharacter or is a line separator. Trailing
// blanks are dropped, since the label pads its lines with blanks anyway. characters is set to the
// number of characters of a text that is too long or cut. Bad, with what is wrong in the text of
// fault (its line left to the caller), for a control character, a character the charset refuses
// or bytes that are not UTF-8.
LineFit ConvertLabelLine(std::string_view text, ListCharset charset, bool cut, LabelLine& line,
                         int& characters, ListFault& fault);

// The message for a line of characters that does not fit on a label line.
std::string TooLongText(int characters);

// True when text holds nothing but blanks (spaces and tabs).
bool IsBlankText(std::string_view text);

// The bytes of a word of eight that are not printable ASCII, each flagged by its high bit: one
// below 20h (a borrow into the byte's high bit), 7Fh (a carry into it) or one with the high bit
// set. Borrows and carries across bytes start only at such a byte, so the lowest flag is exact.
inline uint64_t UnprintableBytes(uint64_t word) {
  constexpr uint64_t Ones = 0x0101010101010101;
  constexpr uint64_t Highs = 0x8080808080808080;
  return (((word - Ones * 0x20) & ~word) | (word + Ones) | word) & Highs;
}

// True when a word of eight bytes holds a byte that is not printable ASCII.
inline bool HasUnprintableByte(uint64_t word) { return UnprintableBytes(word) != 0; }

// The eight bytes at bytes as one word.
inline uint64_t LoadWord(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
