// The CUPS kind: "cups:QUEUE", "cups:", "ipp://..." or "ipps://...", one job per print action
// through the cups module (cups_loader.cpp), with the print server's words for a failure and a
// queue that is not there kept as the port's setup problem.

#include "base/module_loader.h"
#include "platform/console_host.h"
#include "transport/core/cups_media.h"
#include "transport/core/cups_module.h"
#include "transport/core/cups_target.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/printer_media_check.h"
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

// What the destination gave for the port's stock, as the program keeps it.
PrinterMedia MediaOfAnswer(const CupsMediaAnswer& answer) {
  PrinterMedia media;
  media.Named = answer.Named != 0;
  media.HasMargins = answer.HasMargins != 0;
  media.WidthMm = answer.WidthMm;
  media.HeightMm = answer.HeightMm;
  media.LeftMm = answer.LeftMm;
  media.RightMm = answer.RightMm;
  media.TopMm = answer.TopMm;
  media.BottomMm = answer.BottomMm;
  return media;
}

// The status from the printer's IPP attributes, with the media of the port's stock when it needs
// one; a setup problem is kept for the report.
uint8_t ReadCupsTargetStatus(const PrinterTarget& target, const PrinterStatusQuery*) {
  double width = 0, height = 0;
  MediaSizeOfCheck(width, height);
  uint8_t status = ReadCupsStatusForMedia(target.Text, width, height);
  const CupsMediaAnswer& answer = *CupsMediaFound();
  KeepCheckedMedia(MediaOfAnswer(answer));
  const char* problem = CupsSetupProblem();
  PrinterSetupKind kind = PrinterSetupKind::Config;
  if (answer.NotLoaded != 0) kind = PrinterSetupKind::MediaNotLoaded;
  if (problem != nullptr && ModuleFailed(CupsModuleName)) kind = PrinterSetupKind::Module;
  NoteSetupProblem(target.Text, problem, kind);
  const char* reason = problem != nullptr ? problem : CupsFailureReason();
  if (reason != nullptr && reason[0] != '\0') NoteStatusReason(target.Text, reason);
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
