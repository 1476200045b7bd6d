#pragma once
// A kind of printer target as one row, as a print server's device schemes are: how a port's value
// names it, how a job on it is opened, written, closed and cancelled, and how its printer is asked
// for the BIOS status byte. Each kind's row is in the file of its kind; the table of all of them,
// in the order their names are told apart, is target_kinds.cpp.

#include <cstdint>

#include "transport/core/printer_ports.h"
#include "transport/printer_port_setup.h"

struct TargetKind {
  PrinterTargetKind Kind;
  // What the user writes before the target's text ("|" for a command), for naming it in reports.
  const char* Mark = "";
  // The target's text when a port's value names this kind (the value, or what follows its mark),
  // else null; null for the kinds of a path, told apart by what stands at the path.
  const char* (*Recognise)(const char* value) = nullptr;
  // What is wrong with the target's text as the kind reads it (a static text), or null when it
  // names a target; checked as the printers file and the environment are read. Null: any text.
  const char* (*CheckName)(const char* text) = nullptr;
  // Opens the job's target: 0 or the DOS error number, with the failure noted.
  int (*Open)(const PrinterTarget& target);
  // Writes count bytes whole: 0 or the DOS error number, with the failure noted.
  int (*Write)(const unsigned char* bytes, int count);
  // Ends the job on the target: 0 or the DOS error number of the first failure.
  int (*Close)();
  // Sends the open job's cancel text without waiting long; async-signal-safe. Null: a break
  // only ends the job.
  void (*Cancel)() = nullptr;
  // The BIOS status byte of the target, with the language's question when the port has one.
  uint8_t (*Status)(const PrinterTarget& target, const PrinterStatusQuery* query);
};

// The row of kind; null for PrinterTargetKind::None.
const TargetKind* FindTargetKind(PrinterTargetKind kind);

// The target a port's value names by its form (a command, a CUPS or IPP name, a socket, "-"),
// with Kind None when it names a path, or nothing.
PrinterTarget RecogniseTargetName(const char* value);

// The rows, each defined in the file of its kind.
extern const TargetKind FileKind;
extern const TargetKind DeviceKind;
extern const TargetKind FifoKind;
extern const TargetKind CommandKind;
extern const TargetKind OutputKind;
extern const TargetKind CupsKind;
extern const TargetKind SocketKind;
