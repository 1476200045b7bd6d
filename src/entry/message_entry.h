#pragma once
// Menu keys 1 to 5: editing a message line in place.

#include <cstdint>

// Edits MessageLine n (1..5) inside its brackets on the form. A paste that runs on into the lines
// below calls lineKept after each line it ends, before the next one is begun, so that the caller
// can keep each line as it is accepted.
void EditMessageLine(int16_t n, void (*lineKept)());
