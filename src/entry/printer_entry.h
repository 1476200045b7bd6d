#pragma once
// Menu key 9: choosing the printer port.

// Reads the printer name until it is LPT1, LPT2 or LPT3.
void EnterPrinterName();
