// A job's state as its spooler tells it: Get-Job-Attributes to the server of the job's target, for
// the run that keeps a journal of its jobs; the connection is kept for the next question to the
// same server, since a run asks about each of its jobs again and again. job-state with its reasons,
// and the printer that took the job when the server says so (a class's member).

#include <cups/cups.h>

#include <cstring>
#include <iterator>

#include "base/clock.h"
#include "base/utf8.h"
#include "transport/core/cups_job.h"
#include "transport/core/cups_target.h"
#include "transport/core/dos_errors.h"

namespace {

// The attributes a job state query asks for.
constexpr const char* JobAttributes[] = {"job-state", "job-state-reasons", "job-printer-uri",
                                         "output-device-assigned"};

// Copies a server's text into a fixed buffer, escaped as every message is.
void KeepServerText(char* to, size_t size, const char* text) {
  if (text == nullptr) text = "";
  EscapeControls(std::string_view(text, strnlen(text, size - 1)), to, size);
}

// The job's reasons, comma-separated, into report.
void KeepReasons(ipp_t* response, CupsJobReport& report) {
  ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD);
  char joined[CupsReasonSize] = {};
  for (int i = 0; i < ippGetCount(reasons); ++i) {
    const char* keyword = ippGetString(reasons, i, nullptr);
    if (keyword == nullptr) continue;
    if (joined[0] != '\0') std::strncat(joined, ",", sizeof joined - std::strlen(joined) - 1);
    std::strncat(joined, keyword, sizeof joined - std::strlen(joined) - 1);
  }
  KeepServerText(report.Reasons, sizeof report.Reasons, joined);
}

// The name of the printer in report: the device the server assigned the job to (a class's member),
// else the last part of job-printer-uri (".../printers/NAME").
void KeepPrinter(ipp_t* response, CupsJobReport& report) {
  ipp_attribute_t* device = ippFindAttribute(response, "output-device-assigned", IPP_TAG_ZERO);
  const char* name = device != nullptr ? ippGetString(device, 0, nullptr) : nullptr;
  if (name != nullptr && name[0] != '\0') {
    KeepServerText(report.Printer, sizeof report.Printer, name);
    return;
  }
  ipp_attribute_t* uri = ippFindAttribute(response, "job-printer-uri", IPP_TAG_URI);
  const char* text = uri != nullptr ? ippGetString(uri, 0, nullptr) : nullptr;
  if (text == nullptr) return;
  const char* slash = std::strrchr(text, '/');
  KeepServerText(report.Printer, sizeof report.Printer, slash != nullptr ? slash + 1 : text);
}

// Asks the server of place for job jobId on http; 0, or 160 with the reason kept.
int AskJobState(http_t* http, CupsPlace& place, int jobId, CupsJobReport& report) {
  if (place.DefaultQueue && !FindDefaultQueue(http, place)) {
    KeepReason(NoDefaultDestination);
    return DosDeviceWriteFault;
  }
  ipp_t* request = NewPrinterRequest(IPP_OP_GET_JOB_ATTRIBUTES, place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(JobAttributes)), nullptr, JobAttributes);
  SetWaitDeadline(AnswerWithinMs);
  ipp_t* response = cupsDoRequest(http, request, "/jobs/");
  ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  const bool answered = response != nullptr && LastRequestSucceeded() && state != nullptr;
  if (answered) {
    report.State = ippGetInteger(state, 0);
    KeepReasons(response, report);
    KeepPrinter(response, report);
  } else {
    KeepReason(cupsLastErrorString());
  }
  ippDelete(response);
  return answered ? 0 : DosDeviceWriteFault;
}

// The connection kept for the questions, and the server it goes to.
struct StateConnection {
  http_t* Http = nullptr;
  char Host[HTTP_MAX_HOST] = {};
  int Port = 0;
};

StateConnection Kept;

// Closes the kept connection.
void DropConnection() {
  if (Kept.Http != nullptr) httpClose(Kept.Http);
  Kept = StateConnection{};
}

// The connection to the server of place: the kept one when it goes there, else a new one.
http_t* ConnectionFor(const CupsPlace& place) {
  if (Kept.Http != nullptr && Kept.Port == place.Port && std::strcmp(Kept.Host, place.Host) == 0)
    return Kept.Http;
  DropConnection();
  Kept.Http = ConnectToServer(place, NowMilliseconds() + AnswerWithinMs);
  CopyText(Kept.Host, sizeof Kept.Host, place.Host);
  Kept.Port = place.Port;
  return Kept.Http;
}

}  // namespace

int ReadCupsJobState(const char* name, int jobId, CupsJobReport* report) {
  *report = CupsJobReport{};
  CupsPlace place;
  if (!FindPlace(name, place)) {
    KeepReason("the printer's name is not a CUPS queue or an IPP address");
    return DosDeviceWriteFault;
  }
  http_t* http = ConnectionFor(place);
  if (http == nullptr) {
    DropConnection();
    return DosDriveNotReady;
  }
  const int result = AskJobState(http, place, jobId, *report);
  // A connection that failed is not asked again.
  if (result != 0) DropConnection();
  CupsWait.Deadline = -1;
  return result;
}

int CupsJobId() { return CupsJob.JobId; }
