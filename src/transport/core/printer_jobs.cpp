// The spooler's side of a port's jobs: the port's target found as the printer device finds it,
// and for a CUPS target the job's number and state through the CUPS module.

#include "transport/printer_jobs.h"

#include <cstring>

#include "transport/core/cups_target.h"
#include "transport/core/dos_errors.h"
#include "transport/core/printer_ports.h"

const char* PortTargetText(int port) {
  const PrinterTarget target = FindPrinterTarget(port);
  if (target.Kind == PrinterTargetKind::Output) return "-";
  return target.Kind == PrinterTargetKind::None ? nullptr : target.Text;
}

bool PortIsFile(int port) { return FindPrinterTarget(port).Kind == PrinterTargetKind::File; }

bool PortKeepsJobs(int port) { return FindPrinterTarget(port).Kind == PrinterTargetKind::Cups; }

int LastPrinterJobId() { return CupsJobId(); }

int ReadPrinterJobState(int port, int jobId, PrinterJobReport& report, const char*& reason) {
  report = PrinterJobReport{};
  reason = nullptr;
  const PrinterTarget target = FindPrinterTarget(port);
  if (target.Kind != PrinterTargetKind::Cups) return DosDeviceWriteFault;
  CupsJobReport told = {};
  const int result = ReadCupsJobState(target.Text, jobId, &told);
  if (result != 0) {
    reason = CupsFailureReason();
    return result;
  }
  report.State = told.State;
  static_assert(sizeof told.Reasons == sizeof report.Reasons);
  static_assert(sizeof told.Printer == sizeof report.Printer);
  std::memcpy(report.Reasons, told.Reasons, sizeof report.Reasons);
  std::memcpy(report.Printer, told.Printer, sizeof report.Printer);
  return 0;
}
