#pragma once
// The state the CUPS files share, kept in one place for them and for the tests' fresh start: the
// job being sent (where its printer is, the connection, the job's number, its guard process and
// the reason of a failure), the connection a status query kept, how the waits for a server go, the
// setup problem of the last status query, and the procedures the files call in one another.

#include <cups/cups.h>
#include <sys/types.h>

#include <cstddef>

// Longest reason of a failure kept for the report.
inline constexpr int CupsReasonSize = 256;

// How long a status query, an open or a cancel waits for a server in all, in milliseconds.
inline constexpr long long AnswerWithinMs = 5000;

// What a missing default destination is called, for "TARGET: TEXT".
inline constexpr char NoDefaultDestination[] = "no default destination";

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

// The one CUPS job (cups_target.cpp).
extern CupsJobState CupsJob;

// The connection of the last status query that found its printer ready, kept so that the job
// that follows on the same target makes its requests on it too.
struct CupsKeptConnection {
  http_t* Http = nullptr;        // the connection, or null
  char Name[HTTP_MAX_URI] = {};  // the target's value it was asked for
  CupsPlace Place;               // its printer, the default destination found
};

// The one kept connection (cups_status.cpp).
extern CupsKeptConnection CupsKept;

// The connection kept for the target named name, with its place, when the server has neither
// closed it nor sent anything since; else null, and a kept connection is closed.
http_t* TakeKeptServerConnection(const char* name, CupsPlace& place);

// Closes the kept connection, if any.
void CloseKeptServerConnection();

// How the waits for a server go (cups_connection.cpp).
struct CupsWaitState {
  bool LookForBreak = true;  // look for a Ctrl-C at the terminal: not in the guard, which has none
  long long Deadline = -1;   // when the current wait gives up, monotonic milliseconds; -1 never
  long long AllowedMs = 0;   // how long that wait was given
};

// The waits' one state.
extern CupsWaitState CupsWait;

// What the last status query found wrong with the target's setup (a queue that does not exist,
// no default destination), empty when nothing (cups_status.cpp).
extern char CupsSetupText[CupsReasonSize];

// Copies text into a fixed buffer, cut to fit.
void CopyText(char* to, size_t size, const char* text);

// Fills place from a target's value; false when the value names no printer.
bool FindPlace(const char* name, CupsPlace& place);

// Finds the default destination of "cups:" as lp finds it; false when there is none, with the
// setup problem kept when the library says so.
bool FindDefaultQueue(http_t* http, CupsPlace& place);

// A request for the printer of place, from the user running the program.
ipp_t* NewPrinterRequest(ipp_op_t operation, const CupsPlace& place);

// True when the last request succeeded.
bool LastRequestSucceeded();

// Gives the current wait for a server allowedMs from now.
void SetWaitDeadline(long long allowedMs);

// Connects to the server of place before the deadline, looking for a Ctrl-C while it waits; null,
// with the reason kept, when no address answered.
http_t* ConnectToServer(const CupsPlace& place, long long deadline);

// The BIOS status byte of a printer's IPP attributes, in the order of their weight: paper out
// (a printer-state-reasons keyword media-empty or media-needed, with any severity suffix), then
// stopped or not accepting jobs, then ready; what is not ready kept as the reason, with the
// server's printer-state-message (cups_status.cpp).
uint8_t StatusFromAttributes(ipp_t* attributes);

// Keeps text (from a server, escaped) as the reason of the job's failure for the report.
void KeepReason(const char* text);

// Starts the guard of the job just created.
void StartGuard();

// Tells the guard that the job is done (it then ends) or, when not, lets it cancel the job; a
// guard that was told is reaped.
void ReleaseGuard(bool done);
