#pragma once
// What tests read of the console's state that the program itself never asks for.

#include <cstdint>

// The current attribute, background << 4 | foreground.
uint8_t CurrentAttr();

// The active window's top and bottom edges in screen coordinates.
int WindowTop();
int WindowBottom();
