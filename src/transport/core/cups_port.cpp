// The CUPS kind: "cups:QUEUE", "cups:", "ipp://..." or "ipps://...", one job per print action
// through the cups module (cups_loader.cpp), with the print server's words for a failure and a
// queue that is not there kept as the port's setup problem.

#include "base/module_loader.h"
#include "platform/console_host.h"
#include "transport/core/cups_module.h"
#include "transport/core/cups_target.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

const char* RecogniseCups(const char* value) { return IsCupsTargetName(value) ? value : nullptr; }

// Notes the print server's words (or what became of the connection) for a failed CUPS job and
// returns number; 0 stays 0.
int FailOnCups(int number) { return number != 0 ? FailBecause(number, CupsFailureReason()) : 0; }

// Creates the job on a CUPS queue or an IPP printer.
int OpenCupsTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  // The library's waits start again from the beginning on every interrupt: the printer watch's
  // ticks would keep its waits from ever ending.
  HostHoldInterrupts();
  return FailOnCups(OpenCupsJob(target.Text, PrinterDevice.JobName, PrinterDevice.Format));
}

// Sends a chunk of the document; a break is looked for after it.
int WriteCupsTarget(const unsigned char* bytes, int count) {
  int error = FailOnCups(WriteCupsJob(bytes, count));
  if (error == 0) HostCheckBreak();
  return error;
}

int CloseCupsTarget() { return FailOnCups(CloseCupsJob()); }

// The status from the printer's IPP attributes; a setup problem is kept for the report.
uint8_t ReadCupsTargetStatus(const PrinterTarget& target, const PrinterStatusQuery*) {
  uint8_t status = ReadCupsStatus(target.Text);
  const char* problem = CupsSetupProblem();
  NoteSetupProblem(target.Text, problem);
  const char* reason = problem != nullptr ? problem : CupsFailureReason();
  if (reason != nullptr && reason[0] != '\0') NoteStatusReason(target.Text, reason);
  NoteSetupNeedsModule(problem != nullptr && ModuleFailed(CupsModuleName));
  return status;
}

}  // namespace

const TargetKind CupsKind = {
    .Kind = PrinterTargetKind::Cups,
    .Recognise = RecogniseCups,
    .Open = OpenCupsTarget,
    .Write = WriteCupsTarget,
    .Close = CloseCupsTarget,
    .Status = ReadCupsTargetStatus,
};
