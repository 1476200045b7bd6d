#pragma once
// Stand-ins for the PC BIOS services and data bytes the program uses. Every value is read afresh.

#include <cstdint>

// Data byte 0040:0049h, the current video mode: 7 on a monochrome console, else 3 (colour text).
uint8_t BiosVideoMode();

// Data byte 0040:004Ah, the screen width in columns.
uint8_t BiosScreenColumns();

// Interrupt 10h, function 01h: sets the cursor shape; CH bit 5 (CX & 2000h) hides the cursor.
void BiosSetCursorShape(uint16_t cx);

// CH bit 5 of the cursor shape, which switches the cursor off.
inline constexpr uint16_t CursorHiddenBit = 0x2000;

// Interrupt 16h, function 00h: waits for a key and returns AX (AH scan code, AL character code).
uint16_t BiosReadKey();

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
