#pragma once
// Stand-ins for the PC BIOS printer services over the printer ports' targets, and the status bits
// they return. Every value is read afresh.

#include <cstdint>

// Interrupt 11h: the equipment word; bits 14 and 15 hold the number of parallel printers.
uint16_t BiosEquipmentWord();

// Interrupt 17h, function 02h: the status byte of printer number index (0 for LPT1).
uint8_t BiosPrinterStatus(int16_t index);

// Printer status bits as the BIOS returns them in AH.
inline constexpr uint8_t PrinterNotBusy = 0x80;
inline constexpr uint8_t PrinterAcknowledge = 0x40;
inline constexpr uint8_t PrinterOutOfPaperBit = 0x20;
inline constexpr uint8_t PrinterSelected = 0x10;
inline constexpr uint8_t PrinterIoError = 0x08;
