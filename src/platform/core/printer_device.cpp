#include "platform/printer_device.h"

#include "platform/console_host.h"

// Placeholders until the printer ports land.
int OpenPrinterDevice(const PortText&) { return 2; }
int WritePrinterDevice(const unsigned char*, int) { return 0; }
int ClosePrinterDevice() { return 0; }
void ReportRuntimeError(int number, const char*) { HostEndProgram(number, "Runtime error"); }
