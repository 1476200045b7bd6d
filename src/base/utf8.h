#pragma once
// UTF-8: the one table of lead bytes, and the test of a decoded character, shared by the key
// decoder, the lists and the reasons of a print server.

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a lead byte says of its character: the continuation bytes that follow, the bits the lead
// byte gives and the smallest character such a sequence may encode (to refuse over-long forms).
struct Utf8Lead {
  int Following;
  uint8_t Bits;
  uint32_t Least;
};

// The row for lead, or null when lead cannot start a character (a continuation byte, C0h, C1h,
// F5h and above). ASCII bytes are leads followed by nothing.
const Utf8Lead* FindUtf8Lead(unsigned char lead);

// Whether byte continues a character (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether a decoded point, from a lead whose smallest is least, is a Unicode scalar value: not
// over-long, not a surrogate, not beyond U+10FFFF.
bool IsUtf8Scalar(uint32_t point, uint32_t least);

// Whether point is a control character: C0, DEL or C1.
bool IsControlPoint(uint32_t point);

// Whether a message shows the valid character point escaped as U+XXXX: a C1 control, a
// bidirectional control or the line or paragraph separator.
bool IsEscapedPoint(uint32_t point);

// The one rule for the user's or a server's bytes in a message: writes text into out (capacity
// bytes, NUL-terminated, cut at a whole escape when full) with every character that could act on
// a terminal escaped: C0 controls, DEL and bytes that are not whole UTF-8 as \xHH; C1 controls,
// bidirectional controls and the line and paragraph separators as U+XXXX. Every other character,
// printable ASCII or UTF-8, stays. Returns the length written. Four bytes of out for each byte of
// text always suffice.
size_t EscapeControls(std::string_view text, char* out, size_t capacity);
