#include "platform/bios.h"

#include "platform/console_host.h"
#include "platform/key_queue.h"
#include "platform/text_console.h"

namespace {

// Video modes of the BIOS data byte 0040:0049h.
constexpr uint8_t ColourTextMode = 3;      // 80x25 colour text
constexpr uint8_t MonochromeTextMode = 7;  // monochrome adapter text

}  // namespace

// Takes from the host whether it shows colours; fakes the matching text mode.
uint8_t BiosVideoMode() { return ConsoleMonochrome() ? MonochromeTextMode : ColourTextMode; }

// Takes the emulated screen's width; the data byte holds its low byte.
uint8_t BiosScreenColumns() { return static_cast<uint8_t>(ConsoleColumns() & 0xFF); }

// Only visibility has a meaning on a terminal: the scan lines of the shape are not shown.
void BiosSetCursorShape(uint16_t cx) { SetConsoleCursorVisible((cx & CursorHiddenBit) == 0); }

// Waits for the host to queue a key, showing the screen first, and removes it from the buffer.
uint16_t BiosReadKey() {
  uint16_t keyWord = 0;
  while (!TakeKey(keyWord)) HostWaitForKey();
  return keyWord;
}
