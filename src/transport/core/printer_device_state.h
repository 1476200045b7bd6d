#pragma once
// The state of the open printer device, kept by printer_device.cpp. Declared here so that the
// whole job's state is in one place, for the device's files and for the tests' fresh start.

#include <sys/types.h>

#include <climits>

#include "base/replaced_file.h"
#include "transport/core/dos_errors.h"

struct TargetKind;

// The device of the running print job. Only one is open at a time.
struct PrinterDeviceState {
  bool Open = false;                               // a job has opened its device
  int Descriptor = -1;                             // the file, device, FIFO or command pipe
  pid_t Command = -1;                              // the command's process, or -1
  DosErrorColumn Column = DosErrorColumn::Device;  // how this target's errors are numbered
  const TargetKind* Kind = nullptr;                // the row of the target's kind, once opened
  const char* CancelText = nullptr;  // what tells the printer to drop the job, or null
  const char* Format = nullptr;      // the document's MIME type; null for a raw stream
  const char* JobName = nullptr;     // what a spooler lists the job as
  ReplacedFile Document;             // a document's file, written beside its path until the close
};

// The one printer device.
extern PrinterDeviceState PrinterDevice;
