// The DOS printer devices LPT1..LPT3 over their Linux targets: the job on the open device, opened,
// written, closed and cancelled through the row of its target's kind (target_kind.h), each
// operation returning 0 or the DOS error number, with the target and the reason of a failure: the
// system's words, or a print server's.

#include "transport/printer_device.h"

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/utf8.h"
#include "platform/console_host.h"
#include "platform/program_exit.h"
#include "transport/core/dos_errors.h"
#include "transport/core/printer_buffer.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/printer_ports.h"
#include "transport/core/socket_target.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

PrinterDeviceState PrinterDevice;

namespace {

// The DOS names of the printer ports, LPT1 first.
constexpr const char* PortNames[PrinterPortCount] = {"LPT1", "LPT2", "LPT3"};

// Longest target name and failure kept for the report; a name escaped takes at most four times
// its bytes, and the reason has room of its own after it (ReasonRoom).
constexpr int TargetNameSize = PATH_MAX;
constexpr int FailureSize = 4 * TargetNameSize + ReasonRoom;

// Why the job's last operation failed, kept from the failure until the next job opens, past the
// device's own state, which a close forgets.
struct JobFailure {
  char Target[TargetNameSize] = {};  // the target as the user named it
  char Text[FailureSize] = {};       // "TARGET: REASON", empty when nothing failed
};

JobFailure Failure;

// Notes the target's name as the user wrote it, with its kind's mark (a command's '|'); a port
// without a target by the port's name.
void NameTarget(const TargetKind* kind, const PrinterTarget& target, const PortText& port) {
  if (kind == nullptr) {
    std::snprintf(Failure.Target, sizeof Failure.Target, "%.*s", port.Length,
                  reinterpret_cast<const char*>(port.Chars));
  } else {
    std::snprintf(Failure.Target, sizeof Failure.Target, "%s%s", kind->Mark, target.Text);
  }
}

// Opens the target of port by its kind; a port without a target is a device that is not there.
int OpenTarget(int port, const PortText& name) {
  PrinterTarget target = FindPrinterTarget(port);
  const TargetKind* kind = FindTargetKind(target.Kind);
  NameTarget(kind, target, name);
  if (kind == nullptr) {
    PrinterDevice.Column = DosErrorColumn::Device;
    return FailBecause(DosErrorNumber(ENODEV, DosErrorColumn::Device), "the port has no printer");
  }
  PrinterDevice.Kind = kind;
  return kind->Open(target);
}

// Writes a chunk through the open target's kind.
int WriteToTarget(const unsigned char* bytes, int count) {
  if (PrinterDevice.Kind == nullptr) return FailOnErrno(EBADF, PrinterDevice.Column);
  return PrinterDevice.Kind->Write(bytes, count);
}

// Starts the device of a new job from nothing: no target, nothing held.
void ForgetDevice() {
  RemoveDocumentFile();
  ResetPrinterBuffer();
  PrinterDevice = PrinterDeviceState{};
}

// The outcome of an operation that ended with DOS number error, with the failure's target and
// reason.
PrinterResult ResultOf(int error) {
  return {error, error != 0 && Failure.Text[0] != '\0' ? Failure.Text : nullptr};
}

// Job names a spooler shows for the print actions.
constexpr const char LabelsJobName[] = "Stikwell labels";

// The name of the next job; the labels unless the print action says otherwise.
const char* NextJobName = LabelsJobName;

// The text that cancels the next job on a break, for the next open; null for none.
const char* NextCancelText = nullptr;

// The document format of the next job, for the next open; null for a raw stream.
const char* NextFormat = nullptr;

// The ending's flush: what the open device holds goes out before the program ends.
int FlushForEnding(const char*& reason) {
  PrinterResult flushed = FlushPrinterDevice();
  reason = flushed.Reason;
  return flushed.Number;
}

}  // namespace

int FailBecause(int number, const char* reason) {
  size_t length = EscapeControls(Failure.Target, Failure.Text, sizeof Failure.Text - ReasonRoom);
  std::snprintf(Failure.Text + length, sizeof Failure.Text - length, ": %s", reason);
  return number;
}

int FailOnErrno(int error, DosErrorColumn column) {
  return FailBecause(DosErrorNumber(error, column), std::strerror(error));
}

int FindPrinterPort(const PortText& name) {
  for (int port = 1; port <= PrinterPortCount; ++port) {
    if (StringEquals(name, PortNames[port - 1])) return port;
  }
  return 0;
}

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

PrinterResult OpenPrinterDevice(const PortText& name) {
  RegisterEndingFlush(FlushForEnding);
  HostFlush();
  HostBeginPrinting();
  ForgetDevice();
  Failure = JobFailure{};
  PrinterDevice.Open = true;
  PrinterDevice.CancelText = NextCancelText;
  PrinterDevice.Format = NextFormat;
  PrinterDevice.JobName = NextJobName;
  int port = FindPrinterPort(name);
  int error = 0;
  if (port == 0) {
    NameTarget(nullptr, {PrinterTargetKind::None, PrinterDriver::Other, nullptr}, name);
    error = FailOnErrno(ENOENT, DosErrorColumn::Device);
  } else {
    error = OpenTarget(port, name);
  }
  // A connection a status query kept and this job did not take has no job to follow it.
  CloseKeptConnection();
  NextJobName = LabelsJobName;
  NextCancelText = nullptr;
  NextFormat = nullptr;
  if (error != 0) PrinterDevice.Descriptor = -1;
  return ResultOf(error);
}

PrinterResult WritePrinterDevice(const unsigned char* bytes, int count) {
  return ResultOf(GatherPrinterBytes(bytes, count, WriteToTarget));
}

PrinterResult FlushPrinterDevice() {
  if (!PrinterDevice.Open) return {0, nullptr};
  return ResultOf(FlushPrinterBuffer(WriteToTarget));
}

PrinterResult ClosePrinterDevice() {
  // A failure to write out what is held is the job's write fault; the device stays open for it.
  PrinterResult flushed = FlushPrinterDevice();
  if (flushed.Number != 0) return flushed;
  const TargetKind* kind = PrinterDevice.Kind;
  PrinterResult closed =
      ResultOf(kind != nullptr ? kind->Close() : FailOnErrno(EBADF, PrinterDevice.Column));
  ForgetDevice();
  HostEndPrinting();
  return closed;
}

void NamePrinterJob(const char* name) { NextJobName = name; }

void SetPrinterCancelText(const char* text) { NextCancelText = text; }

void SetPrinterDocumentFormat(const char* format) { NextFormat = format; }

void SendPrinterCancel() {
  RemoveDocumentFile();
  const PrinterDeviceState& device = PrinterDevice;
  if (!device.Open || device.Kind == nullptr || device.Kind->Cancel == nullptr ||
      device.Descriptor < 0 || device.CancelText == nullptr)
    return;
  device.Kind->Cancel();
  PrinterDevice.CancelText = nullptr;
}
