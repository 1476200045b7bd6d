// BIOS equipment list (11h) and printer status (17h/02h) services over the Linux printer ports.

#include "platform/bios.h"
#include "platform/core/printer_ports.h"
#include "platform/core/printer_test_seam.h"
#include "platform/printer_device.h"

namespace {

// Bits 14 and 15 of the equipment word hold the number of parallel ports.
constexpr int PrinterCountShift = 14;

// Fixed answers that tests put in place of the targets, and a count of status calls.
struct PrinterStatusOverride {
  bool Active = false;
  uint16_t EquipmentWord = 0;
  uint8_t Status = 0;
  int Queries = 0;
};

PrinterStatusOverride Override;

}  // namespace

// Takes from the host which ports have a target; fakes a machine with nothing else installed.
uint16_t BiosEquipmentWord() {
  if (Override.Active) return Override.EquipmentWord;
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
  ++Override.Queries;
  if (FlushPrinterDevice() != 0) return PrinterIoError;
  if (Override.Active) return Override.Status;
  return ReadPortStatus(index + 1);
}

void OverridePrinterStatus(uint16_t equipmentWord, uint8_t status) {
  Override.Active = true;
  Override.EquipmentWord = equipmentWord;
  Override.Status = status;
}

void ClearPrinterStatusOverride() { Override.Active = false; }

int PrinterStatusQueries() { return Override.Queries; }
