// The socket kind: the printer's address read from "socket://HOST[:PORT]" (socket_place.cpp), a
// name lookup and a non-blocking connect that give up together after five seconds and stop every
// 100 ms to look for a Ctrl-C, then writes that never block: a printer that takes nothing for 30
// seconds, while the job is written or at its close, is not ready. The connection that asked the
// printer's status is kept for the job that follows at once, so a check and its job cost the
// printer one connection.

#include "transport/core/socket_target.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "platform/console_host.h"
#include "transport/bios_printer.h"
#include "transport/core/dos_errors.h"
#include "transport/core/host_lookup.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/socket_place.h"
#include "transport/core/status_query.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

constexpr const char SocketPrefix[] = "socket://";

// How often a connect or a write stops to look for a Ctrl-C, in milliseconds.
constexpr int BreakLookMs = 100;

// How often the close looks whether the printer has taken the rest of the job, in milliseconds.
constexpr int DrainLookMs = 10;

constexpr uint8_t UnreachableStatus = PrinterIoError;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// What a host that does not exist is told, naming it.
const char* UnknownHost(const char* host) {
  static char text[SocketHostSize + 32];
  std::snprintf(text, sizeof text, "the host %s is not known", host);
  return text;
}

// Waits for a non-blocking connect on descriptor until deadline; 0 or the errno of the failure.
int AwaitConnect(int descriptor, long long deadline) {
  for (;;) {
    long long left = deadline - NowMilliseconds();
    if (left <= 0) return ETIMEDOUT;
    pollfd watch = {descriptor, POLLOUT, 0};
    int ready = poll(&watch, 1, static_cast<int>(left < BreakLookMs ? left : BreakLookMs));
    HostCheckBreak();
    if (ready < 0 && errno != EINTR) return errno;
    if (ready <= 0) continue;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

// Connects to one address until deadline; the blocking socket, or -1 with error set.
int ConnectAddress(const addrinfo& address, long long deadline, int& error) {
  int descriptor = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  error = 0;
  if (connect(descriptor, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno == EINPROGRESS ? AwaitConnect(descriptor, deadline) : errno;
  }
  int flags = fcntl(descriptor, F_GETFL);
  if (error == 0 && (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0))
    error = errno;
  if (error != 0) {
    close(descriptor);
    return -1;
  }
  int on = 1;
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return descriptor;
}

// Connects to the place within the budget, its name lookup included; the socket, or -1 with
// error set and reason filled. A host that does not exist is noted as a mistake of the setup of
// target.
int ConnectPlace(const char* target, const SocketPlace& place, int& error, const char*& reason) {
  const long long deadline = NowMilliseconds() + SocketConnectWithinMs;
  addrinfo* addresses = nullptr;
  const HostLookupResult lookup = LookUpHost(place.Host, place.Port, deadline, addresses, reason);
  if (lookup == HostLookupResult::Unknown) {
    reason = UnknownHost(place.Host);
    NoteSetupProblem(target, reason);
  }
  if (lookup != HostLookupResult::Found) {
    error = lookup == HostLookupResult::Unknown ? ENXIO : ETIMEDOUT;
    return -1;
  }
  int descriptor = -1;
  error = ENXIO;
  for (addrinfo* address = addresses; address != nullptr && descriptor < 0;
       address = address->ai_next) {
    descriptor = ConnectAddress(*address, deadline, error);
  }
  freeaddrinfo(addresses);
  if (descriptor < 0) reason = std::strerror(error);
  return descriptor;
}

// How long a break waits for room to send the cancel to a network printer, and how often it
// tries meanwhile, in milliseconds.
constexpr int CancelWithinMs = 500;
constexpr int CancelRetryMs = 5;

// The connection of the last status query that found the printer ready, kept for a job on the
// same target.
struct KeptConnection {
  char Name[ConfiguredTargetSize] = {};  // the target's value
  int Descriptor = -1;
};

KeptConnection Kept;

// Keeps descriptor as the connection to name; a name too long to keep closes it.
void KeepConnection(const char* name, int descriptor) {
  CloseKeptConnection();
  const size_t length = std::strlen(name);
  if (length >= sizeof Kept.Name) {
    close(descriptor);
    return;
  }
  std::memcpy(Kept.Name, name, length + 1);
  Kept.Descriptor = descriptor;
}

// The kept connection to name when the printer has neither closed it nor sent anything since the
// answer was read; else -1, and a kept connection is closed.
int TakeKeptConnection(const char* name) {
  const int descriptor = Kept.Descriptor;
  const bool same = descriptor >= 0 && std::strcmp(Kept.Name, name) == 0;
  Kept = KeptConnection{};
  if (!same) {
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  pollfd watch = {descriptor, POLLIN, 0};
  if (poll(&watch, 1, 0) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

const char* RecogniseSocket(const char* value) {
  return IsSocketTargetName(value) ? value : nullptr;
}

// A socket target's name checked as the printers file and the environment are read.
const char* CheckSocketName(const char* text) {
  SocketPlace place;
  return ReadSocketPlace(text, place);
}

// Takes the connection the check kept, else connects; a failure keeps the reason the connection
// gave.
int OpenSocketTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int descriptor = TakeKeptConnection(target.Text);
  if (descriptor >= 0) {
    PrinterDevice.Descriptor = descriptor;
    return 0;
  }
  const char* reason = nullptr;
  int error = ConnectSocketTarget(target.Text, descriptor, reason);
  if (error != 0) return FailBecause(error, reason != nullptr ? reason : "no connection");
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// A printer that stopped taking data: not ready (152), with how long it was given.
int FailStalled() {
  static char reason[64];
  std::snprintf(reason, sizeof reason, "the printer took no data for %d seconds",
                SocketProgressWithinMs / 1000);
  return FailBecause(DosErrorNumber(ETIMEDOUT, DosErrorColumn::Device), reason);
}

// Waits until the socket has room, or the printer took some of what it holds, looking for a
// Ctrl-C every BreakLookMs; false when deadline passed first.
bool AwaitRoom(int descriptor, long long deadline) {
  const long long left = deadline - NowMilliseconds();
  if (left <= 0) return false;
  pollfd watch = {descriptor, POLLOUT, 0};
  poll(&watch, 1, static_cast<int>(left < BreakLookMs ? left : BreakLookMs));
  HostCheckBreak();
  return true;
}

// Writes count bytes whole without ever blocking for long: each part the printer takes gives it
// SocketProgressWithinMs again; a printer that takes nothing for that long is not ready.
int WriteSocketTarget(const unsigned char* bytes, int count) {
  const int descriptor = PrinterDevice.Descriptor;
  long long deadline = NowMilliseconds() + SocketProgressWithinMs;
  while (count > 0) {
    const ssize_t sent =
        send(descriptor, bytes, static_cast<size_t>(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      bytes += sent;
      count -= static_cast<int>(sent);
      deadline = NowMilliseconds() + SocketProgressWithinMs;
      HostCheckBreak();
    } else if (sent < 0 && errno == EINTR) {
      HostCheckBreak();
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!AwaitRoom(descriptor, deadline)) return FailStalled();
    } else {
      return FailOnErrno(sent < 0 ? errno : EIO, DosErrorColumn::Device);
    }
  }
  return 0;
}

// Bytes the socket still holds that the printer has not acknowledged; 0 when that cannot be
// told.
int UnsentBytes(int descriptor) {
  int queued = 0;
  return ioctl(descriptor, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

// Closes the job once the printer has taken all of it, with the writes' deadline for each part
// it takes: what a printer that stopped reading never took is not ready, never a job done.
int CloseSocketTarget() {
  const int descriptor = PrinterDevice.Descriptor;
  long long deadline = NowMilliseconds() + SocketProgressWithinMs;
  for (int queued = UnsentBytes(descriptor); queued > 0;) {
    if (NowMilliseconds() >= deadline) {
      close(descriptor);
      return FailStalled();
    }
    poll(nullptr, 0, DrainLookMs);
    HostCheckBreak();
    const int now = UnsentBytes(descriptor);
    if (now < queued) deadline = NowMilliseconds() + SocketProgressWithinMs;
    queued = now;
  }
  return CloseDescriptorTarget();
}

// The socket may be full of what a slow printer has not read yet: the cancel goes in as soon as
// it has room, within a short wait.
void CancelSocketJob() {
  const char* text = PrinterDevice.CancelText;
  const size_t length = std::strlen(text);
  for (int waited = 0; waited <= CancelWithinMs; waited += CancelRetryMs) {
    ssize_t sent = send(PrinterDevice.Descriptor, text, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0 || (errno != EAGAIN && errno != EINTR)) break;
    poll(nullptr, 0, CancelRetryMs);
  }
}

}  // namespace

const TargetKind SocketKind = {
    .Kind = PrinterTargetKind::Socket,
    .Recognise = RecogniseSocket,
    .CheckName = CheckSocketName,
    .Open = OpenSocketTarget,
    .Write = WriteSocketTarget,
    .Close = CloseSocketTarget,
    .Cancel = CancelSocketJob,
    .Status = ReadSocketStatus,
};

void CloseKeptConnection() {
  if (Kept.Descriptor >= 0) close(Kept.Descriptor);
  Kept = KeptConnection{};
}

bool IsSocketTargetName(const char* value) {
  return value != nullptr && strncasecmp(value, SocketPrefix, sizeof SocketPrefix - 1) == 0;
}

int ConnectSocketTarget(const char* name, int& descriptor, const char*& reason) {
  descriptor = -1;
  SocketPlace place;
  reason = ReadSocketPlace(name, place);
  if (reason != nullptr) return DosErrorNumber(ENXIO, DosErrorColumn::Device);
  int error = 0;
  descriptor = ConnectPlace(name, place, error, reason);
  return descriptor >= 0 ? 0 : DosErrorNumber(error, DosErrorColumn::Device);
}

uint8_t ReadSocketStatus(const PrinterTarget& target, const PrinterStatusQuery* query) {
  CloseKeptConnection();
  int descriptor = -1;
  const char* reason = nullptr;
  if (ConnectSocketTarget(target.Text, descriptor, reason) != 0) {
    NoteStatusReason(target.Text, reason);
    return UnreachableStatus;
  }
  const char* words = nullptr;
  uint8_t status = query != nullptr ? AskPrinterStatus(descriptor, *query, &words) : ReadyStatus;
  if (status == ReadyStatus) {
    KeepConnection(target.Text, descriptor);
  } else {
    NoteStatusReason(target.Text, words);
    close(descriptor);
  }
  return status;
}
