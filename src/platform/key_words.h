#pragma once
// BIOS key words (AH scan code, AL character code) of the keys the program knows, from the IBM PC
// keyboard scan code set 1 as the BIOS keyboard service reports it.

#include <cstdint>

inline constexpr uint16_t KeyWordOf(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// The character code (AL) of a key word; 0 for a key without one.
inline constexpr uint8_t KeyCharacter(uint16_t keyWord) {
  return static_cast<uint8_t>(keyWord & 0xFF);
}

inline constexpr uint16_t KeyUp = 0x4800;
inline constexpr uint16_t KeyDown = 0x5000;
inline constexpr uint16_t KeyLeft = 0x4B00;
inline constexpr uint16_t KeyRight = 0x4D00;
inline constexpr uint16_t KeyHome = 0x4700;
inline constexpr uint16_t KeyEnd = 0x4F00;
inline constexpr uint16_t KeyPageUp = 0x4900;
inline constexpr uint16_t KeyPageDown = 0x5100;
inline constexpr uint16_t KeyInsert = 0x5200;
inline constexpr uint16_t KeyDelete = 0x5300;
inline constexpr uint16_t KeyCtrlLeft = 0x7300;
inline constexpr uint16_t KeyCtrlRight = 0x7400;
inline constexpr uint16_t KeyCtrlHome = 0x7700;
inline constexpr uint16_t KeyCtrlEnd = 0x7500;
inline constexpr uint16_t KeyCtrlPageUp = 0x8400;
inline constexpr uint16_t KeyCtrlPageDown = 0x7600;
inline constexpr uint16_t KeyF1 = 0x3B00;  // F1..F10 are 3Bh..44h
inline constexpr uint16_t KeyF11 = 0x8500;
inline constexpr uint16_t KeyF12 = 0x8600;
inline constexpr uint16_t KeyShiftTab = 0x0F00;
inline constexpr uint16_t KeyEnter = 0x1C0D;
inline constexpr uint16_t KeyBackspace = 0x0E08;
inline constexpr uint16_t KeyTab = 0x0F09;
inline constexpr uint16_t KeyEsc = 0x011B;
inline constexpr uint16_t KeyCtrlA = 0x1E01;
inline constexpr uint16_t KeyCtrlC = 0x2E03;
inline constexpr uint16_t KeyCtrlD = 0x2004;
inline constexpr uint16_t KeyCtrlE = 0x1205;
inline constexpr uint16_t KeyCtrlF = 0x2106;
inline constexpr uint16_t KeyCtrlS = 0x1F13;
inline constexpr uint16_t KeyCtrlW = 0x1117;

// Pasted text arrives with a scan code that no key has, so that no paste ever acts as a key: its
// characters carry their code in AL, and each of its line breaks is KeyPastedLineBreak.
inline constexpr uint8_t PastedScanCode = 0xFF;
inline constexpr uint16_t KeyPastedLineBreak = 0xFF0A;

inline constexpr bool IsPastedKey(uint16_t keyWord) { return keyWord >> 8 == PastedScanCode; }

// The key word a US keyboard gives for an ASCII byte 00h..7Fh: control characters as Ctrl with the
// letter's scan code, printable characters with their key's scan code. Bytes from 80h up have no
// key of their own and get scan code 0.
uint16_t AsciiKeyWord(unsigned char character);
