#pragma once
// The ZPL host status query (~HS) and its answer, which becomes the BIOS status byte.

#include <cstdint>

#include "transport/printer_port_setup.h"

// How a ZPL printer is asked for its state: ~HS, answered within 2 s.
extern const PrinterStatusQuery ZplStatusQuery;

// The status byte of a ~HS answer of length bytes, from its flags as a whole: 10h when paused,
// head open or ribbon out, whatever else it reports; else B0h when out of paper; else 90h.
// complete is set when all three of its strings were there (only then does it say anything).
uint8_t ZplStatusByte(const char* answer, int length, bool& complete);

// What a whole ~HS answer reports of the flags that stop printing, as the report says it ("the
// printer reports paper out, paused"); null when the answer is not whole or reports none.
const char* ZplStatusWords(const char* answer, int length);
