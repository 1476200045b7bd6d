#pragma once
// Menu keys 1 to 5: editing a message line in place.

#include <cstdint>

// Edits MessageLine n (1..5) inside its brackets on the form.
void EditMessageLine(int16_t n);
