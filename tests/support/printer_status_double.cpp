// The BIOS printer services for tests, in place of the program's: the same answers from the
// targets, or fixed ones.

#include "support/printer_status_double.h"

#include "transport/bios_printer.h"
#include "transport/core/printer_ports.h"
#include "transport/printer_device.h"

namespace {

// Bits 14 and 15 of the equipment word hold the number of parallel ports.
constexpr int PrinterCountShift = 14;

// The fixed answers, and a count of status calls.
struct PrinterStatusOverrideState {
  bool Active = false;
  uint16_t EquipmentWord = 0;
  uint8_t Status = 0;
  int Queries = 0;
};

PrinterStatusOverrideState Override;

}  // namespace

uint16_t BiosEquipmentWord() {
  if (Override.Active) return Override.EquipmentWord;
  int ports = 0;
  for (int port = 1; port <= PrinterPortCount; ++port) {
    if (FindPrinterTarget(port).Kind != PrinterTargetKind::None) ++ports;
  }
  return static_cast<uint16_t>(ports << PrinterCountShift);
}

uint8_t BiosPrinterStatus(int16_t index) {
  ++Override.Queries;
  if (FlushPrinterDevice().Number != 0) return PrinterIoError;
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
