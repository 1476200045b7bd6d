// The CUPS module's side of its table: the CUPS target's functions under one exported symbol, and
// the program's look for a Ctrl-C, which the target calls while it waits for a server.

#include "platform/console_host.h"
#include "transport/core/cups_media.h"
#include "transport/core/cups_module.h"
#include "transport/core/cups_target.h"

namespace {

// What the program lent at attach.
CupsModuleHost Host = {};

void Attach(const CupsModuleHost* host) { Host = *host; }

}  // namespace

void HostCheckBreak() {
  if (Host.CheckBreak != nullptr) Host.CheckBreak();
}

extern "C" {

// The one symbol the module exports.
__attribute__((visibility("default"))) extern const CupsModuleTable stikwell_cups_module;

const CupsModuleTable stikwell_cups_module = {
    CupsModuleVersion, Attach,           ReadCupsStatusForMedia, OpenCupsJob,
    WriteCupsJob,      CloseCupsJob,     CupsFailureReason,      CupsSetupProblem,
    CupsJobId,         ReadCupsJobState, CupsMediaFound,
};
}
