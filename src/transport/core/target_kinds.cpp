// The table of the target kinds: a port's value is matched against the named kinds in this order
// (a command's mark first, then CUPS and IPP names, sockets and standard output); anything else is
// a path, whose kind is what stands at it.

#include "transport/core/socket_place.h"
#include "transport/core/target_kind.h"
#include "transport/printer_port_setup.h"

namespace {

constexpr const TargetKind* TargetKinds[] = {
    &CommandKind, &CupsKind, &SocketKind, &OutputKind, &FileKind, &DeviceKind, &FifoKind,
};

}  // namespace

const TargetKind* FindTargetKind(PrinterTargetKind kind) {
  for (const TargetKind* row : TargetKinds) {
    if (row->Kind == kind) return row;
  }
  return nullptr;
}

PrinterTarget RecogniseTargetName(const char* value) {
  if (value == nullptr) return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
  for (const TargetKind* row : TargetKinds) {
    if (row->Recognise == nullptr) continue;
    const char* text = row->Recognise(value);
    if (text != nullptr) return {row->Kind, PrinterDriver::Other, text};
  }
  return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
}

const char* CheckTargetName(const char* value) {
  for (const TargetKind* row : TargetKinds) {
    if (row->Recognise == nullptr) continue;
    const char* text = row->Recognise(value);
    if (text == nullptr) continue;
    return row->CheckName != nullptr ? row->CheckName(text) : nullptr;
  }
  return nullptr;
}

bool LooksLikeNetworkPrinter(const char* value) {
  return RecogniseTargetName(value).Kind == PrinterTargetKind::None &&
         LooksLikeSocketAddress(value);
}
