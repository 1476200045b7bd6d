#pragma once
// Menu key 9: choosing the printer port.

#include <cstdint>

#include "platform/counted_string.h"

// Reads the printer name until it is LPT1, LPT2 or LPT3.
void EnterPrinterName();

// Replaces every small letter a to z by its capital; every other character stays.
void UpperCaseText(ScratchText& text);

// The BIOS printer number of an accepted printer name ("LPT1" is 0), or -1 for any other name.
int16_t FindPrinterIndex(const PortText& name);
