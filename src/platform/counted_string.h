#pragma once
// Counted strings of code page 437 bytes with a fixed capacity, as the PC program keeps its text.
// Assigning a longer string to a shorter one keeps its first characters.

#include <cstdint>

template <int Capacity>
struct CountedString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  uint8_t Length = 0;                  // characters in use, 0..Capacity
  unsigned char Chars[Capacity] = {};  // the characters; only the first Length count
};

using PortText = CountedString<4>;       // a printer name such as "LPT1"
using ScratchText = CountedString<255>;  // scratch and edit buffers

// Makes the string empty.
template <int N>
void ClearString(CountedString<N>& text) {
  text.Length = 0;
}

// Copies from into to, keeping as many leading characters as to can hold.
template <int To, int From>
void AssignString(CountedString<To>& to, const CountedString<From>& from) {
  int length = from.Length < To ? from.Length : To;
  for (int i = 0; i < length; ++i) to.Chars[i] = from.Chars[i];
  to.Length = static_cast<uint8_t>(length);
}

// Copies a NUL-terminated text into to, keeping as many leading characters as to can hold.
template <int To>
void AssignText(CountedString<To>& to, const char* text) {
  int length = 0;
  while (length < To && text[length] != '\0') {
    to.Chars[length] = static_cast<unsigned char>(text[length]);
    ++length;
  }
  to.Length = static_cast<uint8_t>(length);
}

// Cuts the string to at most length characters.
template <int N>
void CutString(CountedString<N>& text, int length) {
  if (length < 0) length = 0;
  if (text.Length > length) text.Length = static_cast<uint8_t>(length);
}

// Appends one character when there is room; returns whether it was appended.
template <int N>
bool AppendChar(CountedString<N>& text, unsigned char character) {
  if (text.Length >= N) return false;
  text.Chars[text.Length++] = character;
  return true;
}

// True when the string holds exactly the characters of the NUL-terminated text.
template <int N>
bool StringEquals(const CountedString<N>& text, const char* other) {
  int i = 0;
  for (; i < text.Length; ++i) {
    if (other[i] == '\0' || text.Chars[i] != static_cast<unsigned char>(other[i])) return false;
  }
  return other[i] == '\0';
}
