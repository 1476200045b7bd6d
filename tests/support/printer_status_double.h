#pragma once
// A link-time stand-in for the BIOS printer services (equipment word and printer status): a test
// program linked with it can put fixed answers in place of the targets' and count the queries.
// Without fixed answers it asks the targets as the program does.

#include <cstdint>

// Makes the BIOS report equipmentWord and, for every port, status, instead of asking the targets.
void OverridePrinterStatus(uint16_t equipmentWord, uint8_t status);

// Goes back to asking the targets.
void ClearPrinterStatusOverride();

// How often the printer status service has been called since start.
int PrinterStatusQueries();
