// Frames of double or single box-drawing lines, in code page 437.

#include "platform/bios.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// The six pieces of a frame, as code page 437 characters.
struct FramePieces {
  unsigned char TopLeft;
  unsigned char Horizontal;
  unsigned char TopRight;
  unsigned char Vertical;
  unsigned char BottomLeft;
  unsigned char BottomRight;
};

// clang-format off
//                                     top-left  horizontal  top-right  vertical  bottom-left  bottom-right
constexpr FramePieces DoubleFrame = {  0xC9,     0xCD,       0xBB,      0xBA,     0xC8,        0xBC };
constexpr FramePieces SingleFrame = {  0xDA,     0xC4,       0xBF,      0xB3,     0xC0,        0xD9 };
// clang-format on

// Lowest row a frame may reach.
constexpr int16_t LastFrameRow = 25;

// Writes one horizontal edge: a corner, the line between, the other corner.
void DrawFrameEdge(int16_t left, int16_t right, int16_t row, unsigned char first,
                   unsigned char line, unsigned char last) {
  MoveCursor(left, row);
  PutChar(first);
  for (int column = left + 1; column < right; ++column) PutChar(line);
  PutChar(last);
}

// Draws a frame with the given pieces, or nothing when it does not fit on the screen.
void DrawFrame(const FramePieces& pieces, int16_t left, int16_t top, int16_t right,
               int16_t bottom) {
  if (left >= right || top >= bottom || left < 1 || top < 1) return;
  if (bottom > LastFrameRow || right > BiosScreenColumns()) return;
  int savedColumn = CursorColumn();
  int savedRow = CursorRow();
  DrawFrameEdge(left, right, top, pieces.TopLeft, pieces.Horizontal, pieces.TopRight);
  for (int row = top + 1; row < bottom; ++row) {
    MoveCursor(right, row);
    PutChar(pieces.Vertical);
    MoveCursor(left, row);
    PutChar(pieces.Vertical);
  }
  DrawFrameEdge(left, right, bottom, pieces.BottomLeft, pieces.Horizontal, pieces.BottomRight);
  MoveCursor(savedColumn, savedRow);
}

}  // namespace

void DrawDoubleBox(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawFrame(DoubleFrame, left, top, right, bottom);
}

void DrawSingleBox(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  DrawFrame(SingleFrame, left, top, right, bottom);
}
