#pragma once
// The C table of functions that the CUPS module (libcups) exports to the program, and what the
// program lends it: the look for a Ctrl-C while it waits for a server. The program opens the
// module on the first CUPS target it asks or prints to.

#include <cstdint>

#include "transport/core/cups_job_report.h"
#include "transport/core/cups_media.h"

extern "C" {

// The table's version; a module with another one is refused.
inline constexpr uint32_t CupsModuleVersion = 4;

// The symbol under which the module exports its table.
inline constexpr const char CupsModuleSymbol[] = "stikwell_cups_module";

// The name of the CUPS module's file, without the folder and ".so".
inline constexpr const char CupsModuleName[] = "cups";

// What the program lends the module.
struct CupsModuleHost {
  void (*CheckBreak)();  // may end the program when the user broke in
};

// The module's functions; each is the one of cups_target.h or cups_media.h of the same name
// (ReadStatus: ReadCupsStatusForMedia).
struct CupsModuleTable {
  uint32_t Version;  // CupsModuleVersion, first so the program can check it
  void (*Attach)(const CupsModuleHost* host);
  uint8_t (*ReadStatus)(const char* name, double widthMm, double heightMm);
  int (*OpenJob)(const char* name, const char* jobName, const char* format);
  int (*WriteJob)(const unsigned char* bytes, int count);
  int (*CloseJob)();
  const char* (*FailureReason)();
  const char* (*SetupProblem)();
  int (*JobId)();
  int (*ReadJobState)(const char* name, int jobId, CupsJobReport* report);
  const CupsMediaAnswer* (*MediaFound)();
};
}
