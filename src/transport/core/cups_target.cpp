// A print action on a CUPS queue or network printer through libcups: one job, raw or a document
// of the language's format (a PDF): Create-Job, then Send-Document streamed as the program
// writes, finished at close; a failure ends the job with its true reason kept for the report. The
// job's requests go on the connection its printer check kept, when there is one.
// With the place (cups_place.cpp), the connection (cups_connection.cpp), the status query
// (cups_status.cpp) and the guard (cups_guard.cpp), built into the CUPS module, which the
// program loads on the first CUPS target (cups_loader.cpp).

#include "transport/core/cups_target.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/utf8.h"
#include "transport/core/cups_job.h"
#include "transport/core/cups_media_check.h"
#include "transport/core/dos_errors.h"

namespace {

// How long each exchange of a created job (its document's pieces, the answer at its end) may go
// without progress before the server counts as not answering, in milliseconds.
constexpr long long ProgressWithinMs = 30000;

// The most of the document handed to the library at once, so that each piece is progress of its
// own against the deadline.
constexpr int DocumentPiece = 4096;

// The document format that CUPS passes to the printer unchanged.
constexpr const char RawFormat[] = "application/vnd.cups-raw";

}  // namespace

CupsJobState CupsJob;

// The text comes from a server: what could act on the terminal is escaped by the rule of every
// message.
void KeepReason(const char* text) {
  if (text == nullptr || text[0] == '\0') text = ippErrorString(cupsLastError());
  EscapeControls(std::string_view(text, strnlen(text, sizeof CupsJob.Reason - 1)), CupsJob.Reason,
                 sizeof CupsJob.Reason);
}

namespace {

// Fails with DOS number and reason; the reason goes with the failure to the report.
int FailWith(int number, const char* reason) {
  KeepReason(reason);
  return number;
}

// Ends a job that failed: the guard cancels it on the server, and the connection is dropped.
int FailJob(const char* reason) {
  KeepReason(reason);
  ReleaseGuard(false);
  if (CupsJob.Http != nullptr) httpClose(CupsJob.Http);
  CupsJob.Http = nullptr;
  CupsWait.Deadline = -1;
  return DosDeviceWriteFault;
}

// Ends a job whose exchange with the server failed, with its true reason kept: 152 when the
// server let the wait's deadline pass without an answer, 160 when it refused (answered: its own
// words) or closed the connection.
int FailExchange(bool answered) {
  if (answered) return FailJob(cupsLastErrorString());
  char reason[CupsReasonSize + HTTP_MAX_HOST];
  const int error = CupsJob.Http != nullptr ? httpError(CupsJob.Http) : 0;
  if (error == ETIMEDOUT) {
    std::snprintf(reason, sizeof reason, "the print server %s did not answer for %lld seconds",
                  CupsJob.Place.Host, CupsWait.AllowedMs / 1000);
    FailJob(reason);
    return DosDriveNotReady;
  }
  std::snprintf(reason, sizeof reason, "the print server %s closed the connection%s%s",
                CupsJob.Place.Host, error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return FailJob(reason);
}

// Ends a job whose document the server did not take: an HTTP answer of its own (an error status)
// is its refusal, anything else what became of the exchange.
int FailTransfer(http_status_t status) {
  // HTTP_STATUS_ERROR (-1) is below every answer: the exchange itself failed.
  if (status < HTTP_STATUS_BAD_REQUEST) return FailExchange(false);
  char reason[CupsReasonSize];
  std::snprintf(reason, sizeof reason, "the print server refused the job: %s", httpStatus(status));
  return FailJob(reason);
}

// Creates the job on the connected server for the target named name, naming the media its check
// found: 0, or the DOS number with the reason kept: 152 when the server gave no answer in time,
// 160 when it refused or went away.
int CreateJob(const char* name, const char* jobName) {
  ipp_t* request = NewPrinterRequest(IPP_OP_CREATE_JOB, CupsJob.Place);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName);
  AddCupsMediaOptions(request, name);
  ipp_t* response = cupsDoRequest(CupsJob.Http, request, CupsJob.Place.Resource);
  ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
  bool created = response != nullptr && LastRequestSucceeded() && id != nullptr;
  if (created) CupsJob.JobId = ippGetInteger(id, 0);
  bool answered = response != nullptr;
  ippDelete(response);
  if (created) return 0;
  if (answered && LastRequestSucceeded()) return FailJob("the print server gave the job no number");
  return FailExchange(answered);
}

// Starts the job's one document, of format (raw when null), to be sent in pieces of any length;
// the server's answer, HTTP_STATUS_CONTINUE when it goes on.
http_status_t StartDocument(const char* format) {
  ipp_t* request = NewPrinterRequest(IPP_OP_SEND_DOCUMENT, CupsJob.Place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", CupsJob.JobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               format != nullptr ? format : RawFormat);
  ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
  http_status_t status =
      cupsSendRequest(CupsJob.Http, request, CupsJob.Place.Resource, CUPS_LENGTH_VARIABLE);
  ippDelete(request);
  return status;
}

}  // namespace

int OpenCupsJob(const char* name, const char* jobName, const char* format) {
  CupsJob.Place = CupsPlace{};
  CupsJob.JobId = 0;
  CupsJob.Reason[0] = '\0';
  if (!FindPlace(name, CupsJob.Place)) {
    return FailWith(DosDeviceWriteFault,
                    "the printer's name is not a CUPS queue or an IPP address");
  }
  // The connection the check kept, when it was for this target, with the default destination it
  // found; else a new one.
  CupsJob.Http = TakeKeptServerConnection(name, CupsJob.Place);
  const bool kept = CupsJob.Http != nullptr;
  if (kept) {
    SetWaitDeadline(AnswerWithinMs);
  } else {
    CupsJob.Http = ConnectToServer(CupsJob.Place, NowMilliseconds() + AnswerWithinMs);
  }
  if (CupsJob.Http == nullptr) return DosDriveNotReady;
  if (!kept && CupsJob.Place.DefaultQueue && !FindDefaultQueue(CupsJob.Http, CupsJob.Place)) {
    return FailJob(NoDefaultDestination);
  }
  int refused = CreateJob(name, jobName);
  if (refused != 0) return refused;
  StartGuard();
  // From here on every exchange may take the printer's time, but never stand still for long.
  SetWaitDeadline(ProgressWithinMs);
  http_status_t started = StartDocument(format);
  if (started != HTTP_STATUS_CONTINUE) return FailTransfer(started);
  return 0;
}

int WriteCupsJob(const unsigned char* bytes, int count) {
  while (count > 0) {
    const int piece = count < DocumentPiece ? count : DocumentPiece;
    SetWaitDeadline(ProgressWithinMs);
    http_status_t taken = cupsWriteRequestData(CupsJob.Http, reinterpret_cast<const char*>(bytes),
                                               static_cast<size_t>(piece));
    if (taken != HTTP_STATUS_CONTINUE) return FailTransfer(taken);
    bytes += piece;
    count -= piece;
  }
  return 0;
}

int CloseCupsJob() {
  SetWaitDeadline(ProgressWithinMs);
  ipp_t* response = cupsGetResponse(CupsJob.Http, CupsJob.Place.Resource);
  bool taken = response != nullptr && LastRequestSucceeded();
  bool answered = response != nullptr;
  ippDelete(response);
  CupsWait.Deadline = -1;
  if (!taken) return FailExchange(answered);
  ReleaseGuard(true);
  httpClose(CupsJob.Http);
  CupsJob.Http = nullptr;
  return 0;
}

const char* CupsFailureReason() { return CupsJob.Reason; }
