// Forgetting a failed job through the printer device's own state.

#include "support/printer_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "transport/core/cups_job.h"
#include "transport/core/printer_buffer.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/socket_target.h"
#include "transport/core/target_kind.h"

namespace {

// Waits for process to end, through interrupts.
void Reap(pid_t process) {
  int status = 0;
  while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
  }
}

// Ends a CUPS job that was not finished: its guard cancels it on the server and is reaped.
void ForgetCupsJob() {
  pid_t guard = CupsJob.Guard;
  ReleaseGuard(false);
  if (guard > 0) Reap(guard);
  if (CupsJob.Http != nullptr) httpClose(CupsJob.Http);
  CupsJob.Http = nullptr;
  CupsJob.Reason[0] = '\0';
}

}  // namespace

void ForgetPrinterJob() {
  if (PrinterDevice.Kind == &CupsKind) ForgetCupsJob();
  CloseKeptConnection();
  CloseKeptServerConnection();
  if (PrinterDevice.Descriptor >= 0) close(PrinterDevice.Descriptor);
  if (PrinterDevice.Command > 0) Reap(PrinterDevice.Command);
  ResetPrinterBuffer();
  PrinterDevice = PrinterDeviceState{};
}
