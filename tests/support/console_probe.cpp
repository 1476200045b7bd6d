// The console's state as the tests read it.

#include "support/console_probe.h"

#include "platform/core/console_state.h"

uint8_t CurrentAttr() { return Console.Attr; }
int WindowTop() { return Console.Top; }
int WindowBottom() { return Console.Bottom; }
