// The standard output kind: "-", as for most commands.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

// The value that names the program's standard output.
constexpr char OutputName[] = "-";

const char* RecogniseOutput(const char* value) {
  return std::strcmp(value, OutputName) == 0 ? value : nullptr;
}

// Prints to a copy of standard output, numbered as a file or as a device by what it is; the
// program's own terminal is refused as for a device.
int OpenOutputTarget(const PrinterTarget&) {
  int descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  struct stat info {};
  bool file = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  PrinterDevice.Column = file ? DosErrorColumn::File : DosErrorColumn::Device;
  if (descriptor < 0) return FailOnErrno(errno, PrinterDevice.Column);
  if (int refused = RefuseOwnTerminal(descriptor); refused != 0) return refused;
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

}  // namespace

const TargetKind OutputKind = {
    .Kind = PrinterTargetKind::Output,
    .Recognise = RecogniseOutput,
    .Open = OpenOutputTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseDescriptorTarget,
    .Status = ReadyTargetStatus,
};
