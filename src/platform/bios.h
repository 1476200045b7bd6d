#pragma once
// Stand-ins for the PC BIOS services and data bytes of the console (the screen and keyboard); the
// printer services are the transport's (transport/bios_printer.h). Every value is read afresh.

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
