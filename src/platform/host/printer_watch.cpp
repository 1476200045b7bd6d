#include "platform/console_host.h"

// Placeholders until the printer ports land.
void HostBeginPrinting() {}
void HostCheckBreak() {}
void HostEndPrinting() {}
