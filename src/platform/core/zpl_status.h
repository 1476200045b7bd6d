#pragma once
// The ZPL host status query (~HS) of a printer that answers on its link: a socket or a device
// that can be read. Its answer becomes the BIOS status byte.

#include <cstdint>

// How long a printer has to answer ~HS, in milliseconds; silence means a one-way link.
inline constexpr int ZplStatusWaitMs = 2000;

// Sends ~HS on descriptor and reads the answer within ZplStatusWaitMs: B0h paper out, 10h paused,
// head open or ribbon out, 90h otherwise, silence and a broken answer included.
uint8_t AskZplStatus(int descriptor);

// The status byte of a ~HS answer of length bytes; complete is set when all three of its strings
// were there (only then does it say anything).
uint8_t ZplStatusByte(const char* answer, int length, bool& complete);
