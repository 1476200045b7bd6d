#include "entry/message_entry.h"

// Placeholder until the line editor lands.
void EditMessageLine(int16_t) {}
