#pragma once
// The state of the CUPS job being sent, kept by cups_target.cpp: where its printer is, the
// connection, the job's number, its guard process and the reason of a failure. Declared here so
// that the job's state is in one place, for the CUPS files and for the tests' fresh start.

#include <cups/cups.h>
#include <sys/types.h>

// Longest reason of a failure kept for the report.
inline constexpr int CupsReasonSize = 256;

// Where a target is: the server to connect to and the printer on it.
struct CupsPlace {
  char Host[HTTP_MAX_HOST] = {};                                // the server's name
  int Port = 0;                                                 // its port
  http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;  // TLS or not
  bool DefaultQueue = false;         // "cups:": the queue is found on the server
  char Uri[HTTP_MAX_URI] = {};       // printer-uri
  char Resource[HTTP_MAX_URI] = {};  // the path requests are posted to
};

// The job being sent. Only one is open at a time.
struct CupsJobState {
  http_t* Http = nullptr;            // the connection carrying the document
  CupsPlace Place;                   // the printer the job goes to
  int JobId = 0;                     // the server's number of the job
  pid_t Guard = -1;                  // the guard process, or -1
  int GuardPipe = -1;                // its pipe: a byte says done, an end without it cancel
  char Reason[CupsReasonSize] = {};  // why the job failed, for the report
};

// The one CUPS job.
extern CupsJobState CupsJob;

// Tells the guard that the job is done (it then ends) or, when not, lets it cancel the job; a
// guard that was told is reaped.
void ReleaseGuard(bool done);
