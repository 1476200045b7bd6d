// The device kind: a character device such as /dev/lp0 or /dev/usb/lp0. A printer's driver gives
// the status register through LPGETSTATUS, and a printer that answers on its link is asked its
// language's question; a break writes the job's cancel text without waiting.

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_host.h"
#include "transport/bios_printer.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/status_query.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

// Status of a device whose driver cannot be asked: the printer is not busy and selected.
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// The BIOS inverts the ACK and ERROR lines of the status register and drops its low three bits.
constexpr int InvertedLines = PrinterAcknowledge | PrinterIoError;
constexpr int StatusBits = 0xF8;

// USB printer class status: paper empty (20h), select (10h), not error (08h). The rest of the
// byte reads as an idle parallel port: not busy and ACK high.
constexpr int UsbClassBits = 0x38;
constexpr int UsbIdleLines = 0xC0;

// Opens a character device; a printer gets LP_ABORT so that paper-out and off-line come back as
// errors instead of endless retries in the driver. The program's own terminal is refused.
int OpenDeviceTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int descriptor = -1;
  // A driver may wait in open; the printer watch's timer interrupts it to look for a break.
  while ((descriptor = open(target.Text, O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    HostCheckBreak();
  }
  if (descriptor < 0) return FailOnErrno(errno, DosErrorColumn::Device);
  if (int refused = RefuseOwnTerminal(descriptor); refused != 0) return refused;
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  // A driver that refuses the setting still prints; it only retries where it could fail.
  if (target.Driver != PrinterDriver::Other) (void)ioctl(descriptor, LPABORT, 1);
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Writes the cancel text without blocking: what the device cannot take at once is dropped.
void CancelDeviceJob() {
  const int descriptor = PrinterDevice.Descriptor;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  ssize_t sent = write(descriptor, PrinterDevice.CancelText, std::strlen(PrinterDevice.CancelText));
  (void)sent;
}

// Asks a printer on a device that can be read for its status with its language's question; ready
// when the device cannot be read or stays silent.
uint8_t AskDeviceStatus(const char* path, const PrinterStatusQuery& query) {
  int descriptor = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return ReadyStatus;
  const char* words = nullptr;
  uint8_t status = AskPrinterStatus(descriptor, query, &words);
  NoteStatusReason(path, words);
  close(descriptor);
  return status;
}

// Asks a printer device for its LPGETSTATUS value; false when it cannot be opened or asked.
bool QueryPrinterStatus(const char* path, int& raw) {
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool asked = ioctl(descriptor, LPGETSTATUS, &raw) == 0;
  const int error = errno;
  close(descriptor);
  errno = error;
  return asked;
}

// From LPGETSTATUS on a printer's driver (08h when that fails), then the language's question
// when the driver says ready; ready for any other device.
uint8_t ReadDeviceStatus(const PrinterTarget& target, const PrinterStatusQuery* query) {
  uint8_t status = ReadyStatus;
  int raw = 0;
  if (target.Driver != PrinterDriver::Other) {
    if (!QueryPrinterStatus(target.Text, raw)) {
      NoteStatusReason(target.Text, std::strerror(errno));
      return PrinterIoError;
    }
    status =
        target.Driver == PrinterDriver::Parallel ? ParallelStatusByte(raw) : UsbStatusByte(raw);
  }
  if (query != nullptr && status == ReadyStatus) status = AskDeviceStatus(target.Text, *query);
  return status;
}

}  // namespace

uint8_t ParallelStatusByte(int raw) {
  return static_cast<uint8_t>((raw ^ InvertedLines) & StatusBits);
}

uint8_t UsbStatusByte(int raw) { return ParallelStatusByte((raw & UsbClassBits) | UsbIdleLines); }

const TargetKind DeviceKind = {
    .Kind = PrinterTargetKind::Device,
    .Open = OpenDeviceTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseDescriptorTarget,
    .Cancel = CancelDeviceJob,
    .Status = ReadDeviceStatus,
};
