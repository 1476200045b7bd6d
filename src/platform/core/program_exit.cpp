#include "platform/program_exit.h"

#include "platform/console_host.h"
#include "platform/printer_device.h"

namespace {

// Place named in the report when what a printer still held cannot be written at the end.
constexpr const char* EndPlace = "EndProgram";

}  // namespace

void EndProgram(int exitCode) {
  // A device still open keeps nothing back: its last chunk goes out before the program ends.
  int error = FlushPrinterDevice();
  if (error != 0 && exitCode == 0) ReportRuntimeError(error, EndPlace);
  HostEndProgram(exitCode, nullptr);
}
