// CUPS queues and network printers as printer targets, through libcups. A status query asks the
// printer's IPP attributes on a fresh connection; a print action is one job, raw or a document of
// the language's format (a PDF): Create-Job, then Send-Document streamed as the program writes,
// finished at close. Every wait for a server stops regularly to look for a Ctrl-C and, for
// queries and opens, gives up after a few seconds. A small guard process holds the job's number
// while it is sent and cancels the job when the program ends before finishing it, whatever the
// ending: Ctrl-C, a signal, a failure. Built into the CUPS module, which the program loads on the
// first CUPS target (cups_loader.cpp).

#include "platform/core/cups_target.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "base/clock.h"
#include "base/utf8.h"
#include "platform/bios.h"
#include "platform/console_host.h"
#include "platform/core/cups_job.h"
#include "platform/core/cups_names.h"
#include "platform/core/dos_errors.h"

namespace {

// How long a status query, an open or a cancel waits for a server in all, in milliseconds.
constexpr long long AnswerWithinMs = 5000;

// How long each exchange of a created job (its document's pieces, the answer at its end) may go
// without progress before the server counts as not answering, in milliseconds.
constexpr long long ProgressWithinMs = 30000;

// The most of the document handed to the library at once, so that each piece is progress of its
// own against the deadline.
constexpr int DocumentPiece = 4096;

// How often a wait for a server stops to look for a Ctrl-C. The library's own waits start again
// on every interrupt, so the printer watch holds its interrupts during a job (HostHoldInterrupts)
// and the library's waits look for the break themselves, this often.
constexpr int BreakLookMs = 100;
constexpr double LibraryWaitSeconds = 0.04;

// The document format that CUPS passes to the printer unchanged.
constexpr const char RawFormat[] = "application/vnd.cups-raw";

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
constexpr const char* StatusAttributes[] = {"printer-state", "printer-state-reasons",
                                            "printer-is-accepting-jobs"};

}  // namespace

CupsJobState CupsJob;

void ReleaseGuard(bool done) {
  if (CupsJob.GuardPipe < 0) return;
  if (done) {
    char word = 'D';
    // A guard that cannot be told (it died) cancels nothing; one that misses the word asks to
    // cancel a job the server has taken whole, which the server refuses.
    ssize_t ignored = write(CupsJob.GuardPipe, &word, 1);
    (void)ignored;
  }
  close(CupsJob.GuardPipe);
  if (done) {
    int status = 0;
    while (waitpid(CupsJob.Guard, &status, 0) < 0 && errno == EINTR) {
    }
  }
  CupsJob.GuardPipe = -1;
  CupsJob.Guard = -1;
}

namespace {

// Whether waits look for a Ctrl-C at the terminal: not in the guard process, which has none.
bool LookForBreak = true;

// When the current wait for a server gives up, on the monotonic clock in milliseconds; -1 never;
// and how long that wait was given.
long long WaitDeadline = -1;
long long WaitAllowedMs = 0;

// What the last status query found wrong with the target's setup (a queue that does not exist,
// no default destination), empty when nothing.
char SetupProblem[CupsReasonSize] = {};

// What a setup problem is called, for "TARGET: TEXT".
constexpr const char NoSuchQueue[] = "no such queue";
constexpr const char NoDefaultDestination[] = "no default destination";

// Copies text into a fixed buffer, cut to fit.
void CopyText(char* to, size_t size, const char* text) {
  size_t length = strnlen(text, size - 1);
  std::memcpy(to, text, length);
  to[length] = '\0';
}

// Keeps text as the reason for the report. It comes from a server: what could act on the
// terminal is escaped by the rule of every message.
void KeepReason(const char* text) {
  if (text == nullptr || text[0] == '\0') text = ippErrorString(cupsLastError());
  EscapeControls(std::string_view(text, strnlen(text, sizeof CupsJob.Reason - 1)), CupsJob.Reason,
                 sizeof CupsJob.Reason);
}

// Fails with DOS number and reason; the reason goes with the failure to the report.
int FailWith(int number, const char* reason) {
  KeepReason(reason);
  return number;
}

// Gives the current wait for a server allowedMs from now.
void SetWaitDeadline(long long allowedMs) {
  WaitAllowedMs = allowedMs;
  WaitDeadline = NowMilliseconds() + allowedMs;
}

// The library never asks for a password: the terminal is the form's.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Called by the library while it waits for a server: looks for a Ctrl-C (which may end the
// program) and gives up at the deadline; 1 goes on waiting.
int KeepWaiting(http_t*, void*) {
  if (LookForBreak) HostCheckBreak();
  return WaitDeadline < 0 || NowMilliseconds() < WaitDeadline ? 1 : 0;
}

// Fills place from a target's value; false when the value names no printer.
bool FindPlace(const char* name, CupsPlace& place) {
  const CupsPrefix* prefix = FindCupsPrefix(name);
  if (prefix == nullptr) return false;
  if (prefix->Queue) {
    const char* queue = name + std::strlen(prefix->Text);
    CopyText(place.Host, sizeof place.Host, cupsServer());
    place.Port = ippPort();
    place.Encryption = cupsEncryption();
    place.DefaultQueue = queue[0] == '\0';
    if (place.DefaultQueue) return true;
    // A queue name never holds a path, a space or a control character.
    for (const char* c = queue; *c != '\0'; ++c) {
      if (*c == '/' || *c == '#' || *c == '?' || static_cast<unsigned char>(*c) <= ' ')
        return false;
    }
    httpAssembleURIf(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, "ipp", nullptr, "localhost",
                     place.Port, "/printers/%s", queue);
    std::snprintf(place.Resource, sizeof place.Resource, "/printers/%s", queue);
    return true;
  }
  char scheme[32], user[HTTP_MAX_VALUE], resource[HTTP_MAX_URI];
  if (httpSeparateURI(HTTP_URI_CODING_ALL, name, scheme, sizeof scheme, user, sizeof user,
                      place.Host, sizeof place.Host, &place.Port, resource,
                      sizeof resource) < HTTP_URI_STATUS_OK ||
      place.Host[0] == '\0') {
    return false;
  }
  place.Encryption = strcasecmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : cupsEncryption();
  // The printer's address goes out without any user name or password it was written with.
  httpAssembleURI(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, scheme, nullptr, place.Host,
                  place.Port, resource);
  CopyText(place.Resource, sizeof place.Resource, resource[0] != '\0' ? resource : "/");
  return true;
}

// Waits for a non-blocking connect on fd to finish, looking for a Ctrl-C meanwhile; false with
// errno set when it failed or the deadline passed.
bool FinishConnect(int fd, long long deadline) {
  for (;;) {
    long long left = deadline - NowMilliseconds();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd watched = {fd, POLLOUT, 0};
    int ready = poll(&watched, 1, left < BreakLookMs ? static_cast<int>(left) : BreakLookMs);
    if (ready < 0 && errno != EINTR) return false;
    if (LookForBreak) HostCheckBreak();
    if (ready <= 0) continue;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    errno = error;
    return error == 0;
  }
}

// True when a connection to address can be made before the deadline; errno tells why not.
bool Answers(http_addr_t& address, long long deadline) {
  int fd = socket(httpAddrFamily(&address), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = connect(fd, &address.addr, static_cast<socklen_t>(httpAddrLength(&address))) == 0;
  if (!answered && errno == EINPROGRESS) answered = FinishConnect(fd, deadline);
  int error = errno;
  close(fd);
  errno = error;
  return answered;
}

// Connects to the server of place before the deadline, looking for a Ctrl-C while it waits: each
// address is first tried by hand, so that the wait can be broken into, then the library connects
// to the first that answered. Null, with the reason kept, when no address answered.
http_t* ConnectToServer(const CupsPlace& place, long long deadline) {
  static bool passwordsRefused = false;
  if (!passwordsRefused) {
    cupsSetPasswordCB2(NoPassword, nullptr);
    passwordsRefused = true;
  }
  char port[16];
  std::snprintf(port, sizeof port, "%d", place.Port);
  char reason[CupsReasonSize + HTTP_MAX_HOST];
  http_addrlist_t* addresses = httpAddrGetList(place.Host, AF_UNSPEC, port);
  http_addrlist_t* answering = addresses;
  int error = ENOENT;
  while (answering != nullptr && !Answers(answering->addr, deadline)) {
    error = errno;
    answering = answering->next;
  }
  const bool hostKnown = addresses != nullptr;
  http_t* http = nullptr;
  if (answering != nullptr) {
    http =
        httpConnect2(place.Host, place.Port, answering, AF_UNSPEC, place.Encryption, 1, 0, nullptr);
  }
  httpAddrFreeList(addresses);
  if (http != nullptr) {
    WaitDeadline = deadline;
    WaitAllowedMs = AnswerWithinMs;
    httpSetTimeout(http, LibraryWaitSeconds, KeepWaiting, nullptr);
    long long left = deadline - NowMilliseconds();
    if (httpReconnect2(http, left > 0 ? static_cast<int>(left) : 1, nullptr) == 0) return http;
    error = errno;
    httpClose(http);
  }
  std::snprintf(reason, sizeof reason, "cannot reach the print server %s: %s", place.Host,
                hostKnown ? std::strerror(error) : "no such host");
  KeepReason(reason);
  return nullptr;
}

// Finds the default destination of "cups:" as lp finds it: LPDEST or PRINTER, then the user's
// and the system's lpoptions, then the server's own. false when there is none, with the setup
// problem kept when the library says so ("not found"; any other failure is the server's).
bool FindDefaultQueue(http_t* http, CupsPlace& place) {
  cups_dest_t* destination = cupsGetNamedDest(http, nullptr, nullptr);
  if (destination == nullptr) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
      CopyText(SetupProblem, sizeof SetupProblem, NoDefaultDestination);
    return false;
  }
  char queue[128];
  CopyText(queue, sizeof queue, destination->name);
  cupsFreeDests(1, destination);
  httpAssembleURIf(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, "ipp", nullptr, "localhost",
                   place.Port, "/printers/%s", queue);
  std::snprintf(place.Resource, sizeof place.Resource, "/printers/%s", queue);
  return true;
}

// A request for the printer of place, from the user running the program.
ipp_t* NewPrinterRequest(ipp_op_t operation, const CupsPlace& place) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, place.Uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

// True when the last request succeeded.
bool LastRequestSucceeded() { return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }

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

// The status byte from a printer's attributes, in the order of their weight: paper out, then
// stopped or rejecting jobs, then ready.
uint8_t StatusFromAttributes(ipp_t* attributes) {
  ipp_attribute_t* reasons = ippFindAttribute(attributes, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(reasons); ++i) {
    const char* keyword = ippGetString(reasons, i, nullptr);
    if (keyword != nullptr && MeansPaperOut(keyword)) return OutOfPaperStatus;
  }
  ipp_attribute_t* state = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM);
  if (state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) return StoppedStatus;
  ipp_attribute_t* accepting =
      ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting != nullptr && ippGetBoolean(accepting, 0) == 0) return StoppedStatus;
  return ReadyStatus;
}

// Asks the printer of place for its state on http; the status byte. A printer that the server
// says is not there is a setup problem.
uint8_t AskPrinterStatus(http_t* http, CupsPlace& place) {
  if (place.DefaultQueue && !FindDefaultQueue(http, place)) return UnaskableStatus;
  ipp_t* request = NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, place);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(StatusAttributes)), nullptr, StatusAttributes);
  ipp_t* response = cupsDoRequest(http, request, place.Resource);
  uint8_t status = response != nullptr && LastRequestSucceeded() ? StatusFromAttributes(response)
                                                                 : UnaskableStatus;
  if (response != nullptr && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
    CopyText(SetupProblem, sizeof SetupProblem, NoSuchQueue);
  ippDelete(response);
  return status;
}

// Asks the server to cancel the job of the guarded print action; the guard's last act.
void CancelGuardedJob() {
  http_t* http = ConnectToServer(CupsJob.Place, NowMilliseconds() + AnswerWithinMs);
  if (http == nullptr) return;
  ipp_t* request = NewPrinterRequest(IPP_OP_CANCEL_JOB, CupsJob.Place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", CupsJob.JobId);
  ippDelete(cupsDoRequest(http, request, CupsJob.Place.Resource));
  httpClose(http);
}

// Signals the guard ignores: the hang-up of a terminal it has left, and a connection that breaks.
constexpr int GuardIgnoredSignals[] = {SIGHUP, SIGPIPE};

// The guard process: out of the terminal's reach, it waits for the program's word on the pipe.
// The byte says the job is done; the pipe's end without it (the program ended, however) cancels.
// None of the program's signal handlers, which act on its terminal, stays in place.
[[noreturn]] void GuardJob(int pipe) {
  setsid();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (int signal : GuardIgnoredSignals) sigaction(signal, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  LookForBreak = false;
  dup2(pipe, STDIN_FILENO);
  int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  dup2(nothing, STDOUT_FILENO);
  dup2(nothing, STDERR_FILENO);
  close_range(STDERR_FILENO + 1, ~0U, 0);
  char word = 0;
  ssize_t got = 0;
  while ((got = read(STDIN_FILENO, &word, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) CancelGuardedJob();
  _exit(0);
}

// Starts the guard of the job just created. Without a guard (no process to be had) the job is
// still printed; only its cancelling is lost.
void StartGuard() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // No signal reaches the guard before it has set its own handling.
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &saved);
  pid_t guard = fork();
  if (guard == 0) GuardJob(ends[0]);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  close(ends[0]);
  if (guard < 0) {
    close(ends[1]);
    return;
  }
  CupsJob.Guard = guard;
  CupsJob.GuardPipe = ends[1];
}

// Ends a job that failed: the guard cancels it on the server, and the connection is dropped.
int FailJob(const char* reason) {
  KeepReason(reason);
  ReleaseGuard(false);
  if (CupsJob.Http != nullptr) httpClose(CupsJob.Http);
  CupsJob.Http = nullptr;
  WaitDeadline = -1;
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
                  CupsJob.Place.Host, WaitAllowedMs / 1000);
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

// Creates the job on the connected server: 0, or the DOS number with the reason kept: 152 when
// the server gave no answer in time, 160 when it refused or went away.
int CreateJob(const char* jobName) {
  ipp_t* request = NewPrinterRequest(IPP_OP_CREATE_JOB, CupsJob.Place);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName);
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

uint8_t ReadCupsStatus(const char* name) {
  CupsPlace place;
  SetupProblem[0] = '\0';
  if (!FindPlace(name, place)) return UnaskableStatus;
  http_t* http = ConnectToServer(place, NowMilliseconds() + AnswerWithinMs);
  CupsJob.Reason[0] = '\0';
  if (http == nullptr) return UnaskableStatus;
  uint8_t status = AskPrinterStatus(http, place);
  httpClose(http);
  WaitDeadline = -1;
  return status;
}

int OpenCupsJob(const char* name, const char* jobName, const char* format) {
  CupsJob.Place = CupsPlace{};
  CupsJob.JobId = 0;
  CupsJob.Reason[0] = '\0';
  if (!FindPlace(name, CupsJob.Place)) {
    return FailWith(DosDeviceWriteFault,
                    "the printer's name is not a CUPS queue or an IPP address");
  }
  CupsJob.Http = ConnectToServer(CupsJob.Place, NowMilliseconds() + AnswerWithinMs);
  if (CupsJob.Http == nullptr) return DosDriveNotReady;
  if (CupsJob.Place.DefaultQueue && !FindDefaultQueue(CupsJob.Http, CupsJob.Place)) {
    return FailJob(NoDefaultDestination);
  }
  int refused = CreateJob(jobName);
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
  WaitDeadline = -1;
  if (!taken) return FailExchange(answered);
  ReleaseGuard(true);
  httpClose(CupsJob.Http);
  CupsJob.Http = nullptr;
  return 0;
}

const char* CupsFailureReason() { return CupsJob.Reason; }

const char* CupsSetupProblem() { return SetupProblem[0] != '\0' ? SetupProblem : nullptr; }
