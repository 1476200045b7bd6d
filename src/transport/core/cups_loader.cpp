// The CUPS target as the program sees it: the CUPS module, which carries libcups, loaded on the
// first CUPS target asked or printed to, and each call handed to it. Without the module a CUPS
// target cannot be asked (its status is the I/O error bit) nor printed to (a write fault); the
// reason is the failure's, and when no failure report has told it, it is said on standard error
// as the program ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/module_loader.h"
#include "platform/console_host.h"
#include "transport/bios_printer.h"
#include "transport/core/cups_module.h"
#include "transport/core/cups_target.h"
#include "transport/core/dos_errors.h"

namespace {

// The status of a target that cannot be asked.
constexpr uint8_t UnaskableStatus = PrinterIoError;

// What the program lends the module.
constexpr CupsModuleHost ProgramHost = {HostCheckBreak};

// The module loaded, or why not.
struct CupsModuleState {
  bool Tried = false;
  const CupsModuleTable* Table = nullptr;
  bool ReasonTold = false;  // a failure report has given the reason
  char Reason[ModuleReasonSize] = {};
};

CupsModuleState Module;

// Writes why the module could not be loaded on standard error, unless a report has told it.
void SayWhyNotLoaded() {
  if (Module.ReasonTold) return;
  char line[ModuleReasonSize + 16];
  int length = std::snprintf(line, sizeof line, "stikwell: %s\n", Module.Reason);
  if (length > 0) {
    ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
  }
}

// The module's table, loaded on the first call; null when there is no module.
const CupsModuleTable* CupsModule() {
  if (Module.Tried) return Module.Table;
  Module.Tried = true;
  ModuleLoad load = LoadModule(CupsModuleName, CupsModuleSymbol, CupsModuleVersion);
  Module.Table = static_cast<const CupsModuleTable*>(load.Table);
  if (Module.Table == nullptr) {
    std::memcpy(Module.Reason, load.Reason, sizeof Module.Reason);
    std::atexit(SayWhyNotLoaded);
    return nullptr;
  }
  Module.Table->Attach(&ProgramHost);
  return Module.Table;
}

}  // namespace

uint8_t ReadCupsStatusForMedia(const char* name, double widthMm, double heightMm) {
  const CupsModuleTable* module = CupsModule();
  return module != nullptr ? module->ReadStatus(name, widthMm, heightMm) : UnaskableStatus;
}

const CupsMediaAnswer* CupsMediaFound() {
  static const CupsMediaAnswer None = {};
  return Module.Table != nullptr ? Module.Table->MediaFound() : &None;
}

int OpenCupsJob(const char* name, const char* jobName, const char* format) {
  const CupsModuleTable* module = CupsModule();
  return module != nullptr ? module->OpenJob(name, jobName, format) : DosDeviceWriteFault;
}

int WriteCupsJob(const unsigned char* bytes, int count) {
  return Module.Table != nullptr ? Module.Table->WriteJob(bytes, count) : DosDeviceWriteFault;
}

int CloseCupsJob() {
  return Module.Table != nullptr ? Module.Table->CloseJob() : DosDeviceWriteFault;
}

const char* CupsFailureReason() {
  if (Module.Table != nullptr) return Module.Table->FailureReason();
  Module.ReasonTold = Module.Tried;
  return Module.Reason;
}

const char* CupsSetupProblem() {
  if (Module.Table != nullptr) return Module.Table->SetupProblem();
  if (!Module.Tried) return nullptr;
  Module.ReasonTold = true;
  return Module.Reason;
}

int CupsJobId() { return Module.Table != nullptr ? Module.Table->JobId() : 0; }

int ReadCupsJobState(const char* name, int jobId, CupsJobReport* report) {
  const CupsModuleTable* module = CupsModule();
  if (module != nullptr) return module->ReadJobState(name, jobId, report);
  *report = CupsJobReport{};
  return DosDeviceWriteFault;
}
