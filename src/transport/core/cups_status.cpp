// The state of a CUPS queue or IPP printer for the printer check: its IPP attributes asked on a
// fresh connection and turned into the BIOS status byte (paper out, stopped or rejecting jobs,
// ready), and a queue that is not there kept as a setup problem. The connection that found the
// printer ready is kept for the job that follows on it.

#include <cups/cups.h>
#include <poll.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/clock.h"
#include "transport/bios_printer.h"
#include "transport/core/cups_job.h"
#include "transport/core/cups_media_check.h"
#include "transport/core/cups_target.h"

namespace {

// Status bytes of the table: not askable, out of paper, stopped or rejecting, ready.
constexpr uint8_t UnaskableStatus = PrinterIoError;
constexpr uint8_t OutOfPaperStatus = PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
constexpr uint8_t StoppedStatus = PrinterSelected;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// printer-state-reasons keywords that mean the printer has no paper; each may carry one of the
// severity suffixes.
constexpr const char* PaperOutReasons[] = {"media-empty", "media-needed"};
constexpr const char* ReasonSuffixes[] = {"", "-error", "-warning", "-report"};

// The attributes a status query asks for.
// The loaded media, where the printer says, for the media check (cups_media.cpp).
constexpr const char* StatusAttributes[] = {
    "printer-state",         "printer-state-reasons", "printer-is-accepting-jobs",
    "printer-state-message", "media-ready",           "media-col-ready"};

// What a queue that the server does not have is called, for "TARGET: TEXT".
constexpr const char NoSuchQueue[] = "no such queue";

}  // namespace

char CupsSetupText[CupsReasonSize] = {};

CupsKeptConnection CupsKept;

namespace {

// True when keyword is one of the paper-out reasons, with or without a severity suffix.
bool MeansPaperOut(const char* keyword) {
  for (const char* reason : PaperOutReasons) {
    size_t length = std::strlen(reason);
    if (std::strncmp(keyword, reason, length) != 0) continue;
    for (const char* suffix : ReasonSuffixes) {
      if (std::strcmp(keyword + length, suffix) == 0) return true;
    }
  }
  return false;
}

// Keeps what the printer is, and the server's own message when it gives one, as the reason.
void KeepStateReason(ipp_t* attributes, const char* what) {
  ipp_attribute_t* message = ippFindAttribute(attributes, "printer-state-message", IPP_TAG_TEXT);
  const char* words = message != nullptr ? ippGetString(message, 0, nullptr) : nullptr;
  char reason[2 * CupsReasonSize + 4];
  std::snprintf(reason, sizeof reason, "%s%s%s", what,
                words != nullptr && words[0] != '\0' ? ": " : "", words != nullptr ? words : "");
  KeepReason(reason);
}

}  // namespace

uint8_t StatusFromAttributes(ipp_t* attributes) {
  ipp_attribute_t* reasons = ippFindAttribute(attributes, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(reasons); ++i) {
    const char* keyword = ippGetString(reasons, i, nullptr);
    if (keyword == nullptr || !MeansPaperOut(keyword)) continue;
    char what[CupsReasonSize];
    std::snprintf(what, sizeof what, "the printer reports %s", keyword);
    KeepStateReason(attributes, what);
    return OutOfPaperStatus;
  }
  ipp_attribute_t* state = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM);
  if (state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
    KeepStateReason(attributes, "the queue is stopped");
    return StoppedStatus;
  }
  ipp_attribute_t* accepting =
      ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting != nullptr && ippGetBoolean(accepting, 0) == 0) {
    KeepStateReason(attributes, "the queue does not accept jobs");
    return StoppedStatus;
  }
  return ReadyStatus;
}

namespace {

// Asks the printer of place (the target named name) for its state on http, and a ready one for
// the media wanted; the status byte. A printer that the server says is not there is a setup
// problem.
uint8_t AskPrinterStatus(http_t* http, CupsPlace& place, const char* name) {
  if (place.DefaultQueue && !FindDefaultQueue(http, place)) return UnaskableStatus;
  ipp_t* request = NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, place);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(StatusAttributes)), nullptr, StatusAttributes);
  ipp_t* response = cupsDoRequest(http, request, place.Resource);
  uint8_t status = response != nullptr && LastRequestSucceeded() ? StatusFromAttributes(response)
                                                                 : UnaskableStatus;
  if (response != nullptr && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
    CopyText(CupsSetupText, sizeof CupsSetupText, NoSuchQueue);
  if (status == ReadyStatus) {
    status =
        CheckCupsMedia(http, place, name, response, ReadyStatus, UnaskableStatus, StoppedStatus);
  }
  ippDelete(response);
  return status;
}

}  // namespace

http_t* TakeKeptServerConnection(const char* name, CupsPlace& place) {
  http_t* http = CupsKept.Http;
  const bool same = http != nullptr && std::strcmp(CupsKept.Name, name) == 0;
  if (same) place = CupsKept.Place;
  CupsKept.Http = nullptr;
  CupsKept.Name[0] = '\0';
  pollfd watch = {same ? httpGetFd(http) : -1, POLLIN, 0};
  if (same && poll(&watch, 1, 0) == 0) return http;
  if (http != nullptr) httpClose(http);
  return nullptr;
}

void CloseKeptServerConnection() {
  if (CupsKept.Http != nullptr) httpClose(CupsKept.Http);
  CupsKept.Http = nullptr;
  CupsKept.Name[0] = '\0';
}

uint8_t ReadCupsStatus(const char* name) {
  CloseKeptServerConnection();
  CupsPlace place;
  CupsSetupText[0] = '\0';
  if (!FindPlace(name, place)) return UnaskableStatus;
  CupsJob.Reason[0] = '\0';
  http_t* http = ConnectToServer(place, NowMilliseconds() + AnswerWithinMs);
  if (http == nullptr) return UnaskableStatus;
  uint8_t status = AskPrinterStatus(http, place, name);
  CupsWait.Deadline = -1;
  const size_t length = std::strlen(name);
  if (status != ReadyStatus || length >= sizeof CupsKept.Name) {
    httpClose(http);
    return status;
  }
  std::memcpy(CupsKept.Name, name, length + 1);
  CupsKept.Place = place;
  CupsKept.Http = http;
  return status;
}

const char* CupsSetupProblem() { return CupsSetupText[0] != '\0' ? CupsSetupText : nullptr; }
