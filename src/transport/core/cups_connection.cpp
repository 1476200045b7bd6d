// The connection to a print server and the deadline of its waits: every wait stops regularly to
// look for a Ctrl-C, and gives up when the deadline of the exchange passes. Each address is first
// tried by hand, so that a connect can be broken into; the library never asks for a password.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "platform/console_host.h"
#include "transport/core/cups_job.h"

namespace {

// How often a wait for a server stops to look for a Ctrl-C. The library's own waits start again
// on every interrupt, so the printer watch holds its interrupts during a job (HostHoldInterrupts)
// and the library's waits look for the break themselves, this often. Not much more often: libcups
// 2.4 loses its place in an answer when its wait ends while the answer is on its way (a job taken
// whole reported as a connection closed with EINVAL), which at 40 ms happened about once in a
// thousand jobs sent back to back to a busy server.
constexpr int BreakLookMs = 100;
constexpr double LibraryWaitSeconds = 0.25;

}  // namespace

CupsWaitState CupsWait;

void SetWaitDeadline(long long allowedMs) {
  CupsWait.AllowedMs = allowedMs;
  CupsWait.Deadline = NowMilliseconds() + allowedMs;
}

namespace {

// The library never asks for a password: the terminal is the form's.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Called by the library while it waits for a server: looks for a Ctrl-C (which may end the
// program) and gives up at the deadline; 1 goes on waiting.
int KeepWaiting(http_t*, void*) {
  if (CupsWait.LookForBreak) HostCheckBreak();
  return CupsWait.Deadline < 0 || NowMilliseconds() < CupsWait.Deadline ? 1 : 0;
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
    if (CupsWait.LookForBreak) HostCheckBreak();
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

}  // namespace

// Each address is first tried by hand, so that the wait can be broken into, then the library
// connects to the first that answered.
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
    CupsWait.Deadline = deadline;
    CupsWait.AllowedMs = AnswerWithinMs;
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
