// BIOS equipment list (11h) and printer status (17h/02h) services over the Linux printer ports.

#include "transport/bios_printer.h"

#include "transport/core/printer_ports.h"
#include "transport/printer_device.h"

namespace {

// Bits 14 and 15 of the equipment word hold the number of parallel ports.
constexpr int PrinterCountShift = 14;

}  // namespace

// Takes from the host which ports have a target; fakes a machine with nothing else installed.
uint16_t BiosEquipmentWord() {
  int ports = 0;
  for (int port = 1; port <= PrinterPortCount; ++port) {
    if (FindPrinterTarget(port).Kind != PrinterTargetKind::None) ++ports;
  }
  return static_cast<uint16_t>(ports << PrinterCountShift);
}

// Takes the status of the port's target; a printer number past LPT3 has no port and reads 00h.
// What an open device holds is written out first, as the printer would have taken it by now; when
// that fails the printer reports an I/O error, and the job's next write or close fails with it.
uint8_t BiosPrinterStatus(int16_t index) {
  if (FlushPrinterDevice().Number != 0) return PrinterIoError;
  return ReadPortStatus(index + 1);
}
