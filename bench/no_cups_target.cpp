// The CUPS target left out, for the start-up floor: a program that links neither libcups nor the
// module that carries it. Every CUPS target is a printer that cannot be reached.

#include <strings.h>

#include "transport/core/cups_media.h"
#include "transport/core/cups_target.h"
#include "transport/core/dos_errors.h"

bool IsCupsTargetName(const char* value) {
  return value != nullptr &&
         (strncasecmp(value, "cups:", 5) == 0 || strncasecmp(value, "ipp://", 6) == 0 ||
          strncasecmp(value, "ipps://", 7) == 0);
}

int OpenCupsJob(const char*, const char*, const char*) { return DosDriveNotReady; }

int WriteCupsJob(const unsigned char*, int) { return DosDeviceWriteFault; }

int CloseCupsJob() { return DosDeviceWriteFault; }

const char* CupsFailureReason() { return ""; }

const char* CupsSetupProblem() { return nullptr; }

int CupsJobId() { return 0; }

int ReadCupsJobState(const char*, int, CupsJobReport* report) {
  *report = CupsJobReport{};
  return DosDriveNotReady;
}

uint8_t ReadCupsStatusForMedia(const char*, double, double) { return 0x08; }

const CupsMediaAnswer* CupsMediaFound() {
  static const CupsMediaAnswer None = {};
  return &None;
}
