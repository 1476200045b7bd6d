// The FIFO kind: a named pipe, opened only when a reader is there (none: not ready).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

// Opens a FIFO without waiting for a reader, then makes its writes blocking.
int OpenFifoTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int descriptor = open(target.Text, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return FailOnErrno(errno, DosErrorColumn::Device);
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    int error = errno;
    close(descriptor);
    return FailOnErrno(error, DosErrorColumn::Device);
  }
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

}  // namespace

const TargetKind FifoKind = {
    .Kind = PrinterTargetKind::Fifo,
    .Open = OpenFifoTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseDescriptorTarget,
    .Status = ReadyTargetStatus,
};
