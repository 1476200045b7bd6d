#include "entry/printer_entry.h"

// Placeholder until the printer port entry lands.
void EnterPrinterName() {}
