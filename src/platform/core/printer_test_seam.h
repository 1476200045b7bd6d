#pragma once
// Hooks into the printer ports for tests only; the program never includes this header.

#include <cstdint>

// Makes the BIOS report equipmentWord and, for every port, status, instead of asking the targets.
void OverridePrinterStatus(uint16_t equipmentWord, uint8_t status);

// Goes back to asking the targets.
void ClearPrinterStatusOverride();

// How often the printer status service has been called since start.
int PrinterStatusQueries();

// Forgets a device that a failed job left open (closing it and reaping its command) and arms the
// fatal report again, so that the next test starts from a program that has printed nothing.
void DiscardPrinterDevice();
