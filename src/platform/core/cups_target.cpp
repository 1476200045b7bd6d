// CUPS queues and network printers as printer targets, through libcups. A status query asks the
// printer's IPP attributes on a fresh connection; a print action is one raw job: Create-Job, then
// Send-Document streamed as the program writes, finished at close. Every wait for a server stops
// regularly to look for a Ctrl-C and, for queries and opens, gives up after a few seconds. A small
// guard process holds the job's number while it is sent and cancels the job when the program ends
// before finishing it, whatever the ending: Ctrl-C, a signal, a failure.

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

#include "platform/bios.h"
#include "platform/console_host.h"
#include "platform/core/dos_errors.h"

namespace {

// How long a status query, an open or a cancel waits for a server in all, in milliseconds.
constexpr long long AnswerWithinMs = 5000;

// How often a wait for a server stops to look for a Ctrl-C. The library's own waits restart on
// every interrupt, so theirs must be well below the printer watch's period (100 ms), whose timer
// would otherwise interrupt each wait before it ends and keep it from ever ending.
constexpr int BreakLookMs = 100;
constexpr double LibraryWaitSeconds = 0.04;

// The document format that CUPS passes to the printer unchanged.
constexpr const char RawFormat[] = "application/vnd.cups-raw";

// Status bytes of the table: not askable, out of paper, stopped or rejecting, ready.
constexpr uint8_t UnaskableStatus = PrinterIoError;
constexpr uint8_t OutOfPaperStatus = PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
constexpr uint8_t StoppedStatus = PrinterSelected;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// What a target's value starts with, and whether the rest is a queue of the CUPS server.
struct CupsPrefix {
  const char* Text;
  bool Queue;
};

// clang-format off
constexpr CupsPrefix CupsPrefixes[] = {
  // prefix      a queue of the CUPS server
  { "cups:",     true  },
  { "ipp://",    false },
  { "ipps://",   false },
};
// clang-format on

// printer-state-reasons keywords that mean the printer has no paper; each may carry one of the
// severity suffixes.
constexpr const char* PaperOutReasons[] = {"media-empty", "media-needed"};
constexpr const char* ReasonSuffixes[] = {"", "-error", "-warning", "-report"};

// The attributes a status query asks for.
constexpr const char* StatusAttributes[] = {"printer-state", "printer-state-reasons",
                                            "printer-is-accepting-jobs"};

// Longest reason kept for standard error.
constexpr int ReasonSize = 256;

// Where a target is: the server to connect to and the printer on it.
struct CupsPlace {
  char Host[HTTP_MAX_HOST] = {};
  int Port = 0;
  http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  bool DefaultQueue = false;         // "cups:": the queue is found on the server
  char Uri[HTTP_MAX_URI] = {};       // printer-uri
  char Resource[HTTP_MAX_URI] = {};  // the path requests are posted to
};

// The job being sent. Only one is open at a time.
struct CupsJobState {
  http_t* Http = nullptr;  // the connection carrying the document
  CupsPlace Place;
  int JobId = 0;
  pid_t Guard = -1;    // the guard process, or -1
  int GuardPipe = -1;  // its pipe: a byte says the job is done, an end without it says cancel
  bool SayingReason = false;  // the reason is written to standard error when the program ends
  char Reason[ReasonSize] = {};
};

CupsJobState Job;

// Whether waits look for a Ctrl-C at the terminal: not in the guard process, which has none.
bool LookForBreak = true;

// When the current wait for a server gives up, on the monotonic clock in milliseconds; -1 never.
long long WaitDeadline = -1;

// Milliseconds on a clock that never jumps.
long long NowMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The prefix that value starts with, or null.
const CupsPrefix* PrefixOf(const char* value) {
  for (const CupsPrefix& prefix : CupsPrefixes) {
    if (strncasecmp(value, prefix.Text, std::strlen(prefix.Text)) == 0) return &prefix;
  }
  return nullptr;
}

// Copies text into a fixed buffer, cut to fit.
void CopyText(char* to, size_t size, const char* text) { std::snprintf(to, size, "%s", text); }

// Number of bytes of the UTF-8 character that starts with lead, 0 when lead cannot start one.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Keeps text as the reason for standard error. It comes from a server: control characters (C0,
// DEL, C1) and broken UTF-8 become '?', so it can never act on the terminal.
void KeepReason(const char* text) {
  if (text == nullptr || text[0] == '\0') text = ippErrorString(cupsLastError());
  char* out = Job.Reason;
  const char* end = Job.Reason + ReasonSize - 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  while (*in != '\0' && out < end) {
    int length = *in < 0x80 ? 1 : Utf8Length(*in);
    bool whole = length > 0 && out + length <= end;
    for (int i = 1; whole && i < length; ++i) whole = (in[i] & 0xC0) == 0x80;
    bool c1 = length == 2 && in[0] == 0xC2 && in[1] < 0xA0;
    if (!whole || c1 || (length == 1 && (*in < 0x20 || *in == 0x7F))) {
      *out++ = '?';
      ++in;
      continue;
    }
    std::memcpy(out, in, static_cast<size_t>(length));
    out += length;
    in += length;
  }
  *out = '\0';
}

// Writes the kept reason to standard error, after the report line of the ending program.
void SayReason() {
  if (Job.Reason[0] == '\0') return;
  char line[ReasonSize + 16];
  int length = std::snprintf(line, sizeof line, "stikwell: %s\n", Job.Reason);
  if (length > 0) {
    ssize_t ignored = write(STDERR_FILENO, line, static_cast<size_t>(length));
    (void)ignored;
  }
}

// Fails with DOS number; the kept reason is said on standard error when the program ends.
int Fail(int number) {
  if (!Job.SayingReason) {
    Job.SayingReason = true;
    std::atexit(SayReason);
  }
  return number;
}

// Fails with DOS number and reason.
int FailWith(int number, const char* reason) {
  KeepReason(reason);
  return Fail(number);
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
  const CupsPrefix* prefix = PrefixOf(name);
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
  char reason[ReasonSize + HTTP_MAX_HOST];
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

// Finds the default destination on the server for "cups:"; false when there is none.
bool FindDefaultQueue(http_t* http, CupsPlace& place) {
  const char* name = cupsGetDefault2(http);
  if (name == nullptr || name[0] == '\0') return false;
  char queue[128];
  CopyText(queue, sizeof queue, name);
  char* instance = std::strchr(queue, '/');
  if (instance != nullptr) *instance = '\0';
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

// Asks the printer of place for its state on http; the status byte.
uint8_t AskPrinterStatus(http_t* http, CupsPlace& place) {
  if (place.DefaultQueue && !FindDefaultQueue(http, place)) return UnaskableStatus;
  ipp_t* request = NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, place);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(StatusAttributes)), nullptr, StatusAttributes);
  ipp_t* response = cupsDoRequest(http, request, place.Resource);
  uint8_t status = response != nullptr && LastRequestSucceeded() ? StatusFromAttributes(response)
                                                                 : UnaskableStatus;
  ippDelete(response);
  return status;
}

// Asks the server to cancel the job of the guarded print action; the guard's last act.
void CancelGuardedJob() {
  http_t* http = ConnectToServer(Job.Place, NowMilliseconds() + AnswerWithinMs);
  if (http == nullptr) return;
  ipp_t* request = NewPrinterRequest(IPP_OP_CANCEL_JOB, Job.Place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job.JobId);
  ippDelete(cupsDoRequest(http, request, Job.Place.Resource));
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
  Job.Guard = guard;
  Job.GuardPipe = ends[1];
}

// Tells the guard that the job is done (it then ends) or, when not, lets it cancel the job; a
// guard that was told is reaped.
void ReleaseGuard(bool done) {
  if (Job.GuardPipe < 0) return;
  if (done) {
    char word = 'D';
    ssize_t ignored = write(Job.GuardPipe, &word, 1);
    (void)ignored;
  }
  close(Job.GuardPipe);
  if (done) {
    int status = 0;
    while (waitpid(Job.Guard, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Job.GuardPipe = -1;
  Job.Guard = -1;
}

// Ends a job that failed: the guard cancels it on the server, and the connection is dropped.
int FailJob(const char* reason) {
  KeepReason(reason);
  ReleaseGuard(false);
  if (Job.Http != nullptr) httpClose(Job.Http);
  Job.Http = nullptr;
  WaitDeadline = -1;
  return Fail(DosDeviceWriteFault);
}

// Creates the job on the connected server: 0, or the DOS number with the reason kept: 152 when
// the server gave no answer at all (it went away or stayed silent), 160 when it refused.
int CreateJob(const char* jobName) {
  ipp_t* request = NewPrinterRequest(IPP_OP_CREATE_JOB, Job.Place);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName);
  ipp_t* response = cupsDoRequest(Job.Http, request, Job.Place.Resource);
  ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
  bool created = response != nullptr && LastRequestSucceeded() && id != nullptr;
  if (created) Job.JobId = ippGetInteger(id, 0);
  bool unanswered = response == nullptr && httpError(Job.Http) != 0;
  ippDelete(response);
  if (created) return 0;
  if (!unanswered) return FailJob(cupsLastErrorString());
  char reason[ReasonSize + HTTP_MAX_HOST];
  std::snprintf(reason, sizeof reason, "the print server %s did not answer: %s", Job.Place.Host,
                std::strerror(httpError(Job.Http)));
  FailJob(reason);
  return DosDriveNotReady;
}

// Starts the job's one document, raw, to be sent in pieces of any length.
bool StartDocument() {
  ipp_t* request = NewPrinterRequest(IPP_OP_SEND_DOCUMENT, Job.Place);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job.JobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, RawFormat);
  ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
  http_status_t status =
      cupsSendRequest(Job.Http, request, Job.Place.Resource, CUPS_LENGTH_VARIABLE);
  ippDelete(request);
  return status == HTTP_STATUS_CONTINUE;
}

}  // namespace

bool IsCupsTargetName(const char* value) { return value != nullptr && PrefixOf(value) != nullptr; }

uint8_t ReadCupsStatus(const char* name) {
  CupsPlace place;
  if (!FindPlace(name, place)) return UnaskableStatus;
  http_t* http = ConnectToServer(place, NowMilliseconds() + AnswerWithinMs);
  Job.Reason[0] = '\0';
  if (http == nullptr) return UnaskableStatus;
  uint8_t status = AskPrinterStatus(http, place);
  httpClose(http);
  WaitDeadline = -1;
  return status;
}

int OpenCupsJob(const char* name, const char* jobName) {
  Job.Place = CupsPlace{};
  Job.JobId = 0;
  if (!FindPlace(name, Job.Place)) {
    return FailWith(DosDeviceWriteFault,
                    "the printer's name is not a CUPS queue or an IPP address");
  }
  Job.Http = ConnectToServer(Job.Place, NowMilliseconds() + AnswerWithinMs);
  if (Job.Http == nullptr) return Fail(DosDriveNotReady);
  if (Job.Place.DefaultQueue && !FindDefaultQueue(Job.Http, Job.Place)) {
    return FailJob("there is no default destination");
  }
  int refused = CreateJob(jobName);
  if (refused != 0) return refused;
  StartGuard();
  if (!StartDocument()) return FailJob(cupsLastErrorString());
  // The document goes at the printer's pace; only a Ctrl-C ends the wait.
  WaitDeadline = -1;
  return 0;
}

int WriteCupsJob(const unsigned char* bytes, int count) {
  if (count <= 0) return 0;
  if (cupsWriteRequestData(Job.Http, reinterpret_cast<const char*>(bytes),
                           static_cast<size_t>(count)) == HTTP_STATUS_CONTINUE) {
    return 0;
  }
  char reason[2 * ReasonSize];
  int error = httpError(Job.Http);
  std::snprintf(reason, sizeof reason, "the print server stopped taking the job: %s",
                error != 0 ? std::strerror(error) : cupsLastErrorString());
  return FailJob(reason);
}

int CloseCupsJob() {
  ipp_t* response = cupsGetResponse(Job.Http, Job.Place.Resource);
  bool taken = response != nullptr && LastRequestSucceeded();
  ippDelete(response);
  if (!taken) return FailJob(cupsLastErrorString());
  ReleaseGuard(true);
  httpClose(Job.Http);
  Job.Http = nullptr;
  return 0;
}

void DiscardCupsJob() {
  pid_t guard = Job.Guard;
  ReleaseGuard(false);
  if (guard > 0) {
    int status = 0;
    while (waitpid(guard, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (Job.Http != nullptr) httpClose(Job.Http);
  Job.Http = nullptr;
  Job.Reason[0] = '\0';
  WaitDeadline = -1;
}
