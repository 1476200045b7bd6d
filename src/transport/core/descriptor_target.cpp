// What the kinds written through a descriptor share (a file, a device, a FIFO, a command's pipe,
// standard output, a socket): the writing of a chunk whole, watched for a break, the close, and
// the refusal of the program's own terminal.

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console_host.h"
#include "transport/bios_printer.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/printer_ports.h"
#include "transport/core/target_job.h"

namespace {

// Whether an open terminal is the program's own: printing there would scroll the form away.
bool IsOwnTerminal(int descriptor) {
  pid_t session = -1;
  return isatty(descriptor) != 0 && ioctl(descriptor, TIOCGSID, &session) == 0 &&
         session == getsid(0);
}

}  // namespace

int RefuseOwnTerminal(int descriptor) {
  if (!IsOwnTerminal(descriptor)) return 0;
  close(descriptor);
  return FailBecause(DosErrorNumber(EACCES, DosErrorColumn::Device),
                     "it is the program's own terminal");
}

// A break typed meanwhile is looked for after every part, so a job is watched for one as often as
// a chunk goes out, and at least every tick of the printer watch on a blocked write.
int WriteDescriptorTarget(const unsigned char* bytes, int count) {
  while (count > 0) {
    ssize_t written = write(PrinterDevice.Descriptor, bytes, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) {
      HostCheckBreak();
      continue;
    }
    if (written < 0) return FailOnErrno(errno, PrinterDevice.Column);
    if (written == 0) return FailOnErrno(EIO, PrinterDevice.Column);
    bytes += written;
    count -= static_cast<int>(written);
    HostCheckBreak();
  }
  return 0;
}

int CloseDescriptorTarget() {
  // Linux releases the descriptor even when close reports EINTR; only real errors count.
  if (close(PrinterDevice.Descriptor) != 0 && errno != EINTR)
    return FailOnErrno(errno, PrinterDevice.Column);
  return 0;
}

uint8_t ReadyTargetStatus(const PrinterTarget&, const PrinterStatusQuery*) {
  return PrinterNotBusy | PrinterSelected;
}
