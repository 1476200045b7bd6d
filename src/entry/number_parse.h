#pragma once
// Number conversion for the numeric fields: what the user typed becomes a signed 32-bit value or
// the position at which the text stopped being a number.

#include <cstdint>

#include "platform/counted_string.h"

// How a numeric field's reader judged the typed text.
enum EntryStatus : int16_t {
  EntryAccepted = 0,     // read without complaint; the value may still fail the field's range
  EntryNotNumeric = -1,  // one character typed, and it is not a number
  EntryEmpty = -2,       // nothing typed
  EntryOutOfRange = -3,  // two or more characters, outside the reader's range or not a number
};

// The outcome of ParseNumber: the value, or 0 and the 1-based position where conversion stopped.
struct ParsedNumber {
  int32_t Value;          // the number, 0 on error
  int16_t ErrorPosition;  // 0 on success; one past the end when the text ended too early
};

// Converts leading blanks, an optional sign and "$"-hexadecimal or decimal digits to a number.
ParsedNumber ParseNumber(const ScratchText& text);
