#include "platform/bios.h"

// Placeholders until the printer ports land: no printer installed.
uint16_t BiosEquipmentWord() { return 0; }
uint8_t BiosPrinterStatus(int16_t) { return 0; }
