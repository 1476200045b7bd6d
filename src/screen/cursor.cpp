// The hardware cursor, shown or hidden through the BIOS cursor shape.

#include "platform/bios.h"
#include "screen/form_screen.h"

namespace {

// Cursor shapes (CH first scan line, CL last scan line) for INT 10h, AH=01h.
constexpr uint16_t MonochromeCursorShape = 0x0C0D;  // scan lines 0Ch-0Dh of a 14-line cell
constexpr uint16_t ColourCursorShape = 0x0607;      // scan lines 06h-07h of an 8-line cell
constexpr uint16_t HiddenCursorShape = CursorHiddenBit;
constexpr uint8_t MonochromeVideoMode = 7;

}  // namespace

void SetCursorVisible(bool visible) {
  if (!visible) {
    BiosSetCursorShape(HiddenCursorShape);
  } else if (BiosVideoMode() == MonochromeVideoMode) {
    BiosSetCursorShape(MonochromeCursorShape);
  } else {
    BiosSetCursorShape(ColourCursorShape);
  }
}
