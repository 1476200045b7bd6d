// The socket kind: the printer's address read from "socket://HOST[:PORT]", a non-blocking connect
// that gives up after five seconds and stops every 100 ms to look for a Ctrl-C, then a blocking
// socket that the printer device writes like any other descriptor. The connection that asked the
// printer's status is kept for the job that follows at once, so a check and its job cost the
// printer one connection.

#include "transport/core/socket_target.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/clock.h"
#include "platform/console_host.h"
#include "transport/bios_printer.h"
#include "transport/core/dos_errors.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/status_query.h"
#include "transport/core/target_job.h"
#include "transport/core/target_kind.h"

namespace {

constexpr const char SocketPrefix[] = "socket://";
constexpr const char DefaultPort[] = "9100";

// How often a connect stops to look for a Ctrl-C, in milliseconds.
constexpr int BreakLookMs = 100;

// Longest host and port read from a target.
constexpr int HostSize = 256;
constexpr int PortSize = 8;

constexpr uint8_t UnreachableStatus = PrinterIoError;
constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// A target's host and port.
struct SocketPlace {
  char Host[HostSize] = {};
  char Port[PortSize] = {};
};

// Copies count bytes of text into a buffer of size bytes; false when they do not fit.
bool CopyPart(char* to, int size, const char* text, size_t count) {
  if (count == 0 || count >= static_cast<size_t>(size)) return false;
  std::memcpy(to, text, count);
  to[count] = '\0';
  return true;
}

// Reads HOST[:PORT] after the prefix; an IPv6 address is written in brackets. False when the
// value holds no host, an empty or non-numeric port, or a path.
bool ReadPlace(const char* name, SocketPlace& place) {
  const char* rest = name + sizeof SocketPrefix - 1;
  const char* hostEnd = nullptr;
  const char* hostStart = rest;
  if (rest[0] == '[') {
    hostStart = rest + 1;
    hostEnd = std::strchr(hostStart, ']');
    if (hostEnd == nullptr) return false;
    rest = hostEnd + 1;
  } else {
    hostEnd = rest + std::strcspn(rest, ":/");
    rest = hostEnd;
  }
  if (!CopyPart(place.Host, HostSize, hostStart, static_cast<size_t>(hostEnd - hostStart)))
    return false;
  if (rest[0] == '\0') return CopyPart(place.Port, PortSize, DefaultPort, sizeof DefaultPort - 1);
  if (rest[0] != ':') return false;
  ++rest;
  size_t digits = std::strspn(rest, "0123456789");
  if (digits == 0 || rest[digits] != '\0') return false;
  return CopyPart(place.Port, PortSize, rest, digits);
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

// Connects to the place within the budget; the socket, or -1 with error set and reason filled.
int ConnectPlace(const SocketPlace& place, int& error, const char*& reason) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  int lookup = getaddrinfo(place.Host, place.Port, &hints, &addresses);
  if (lookup != 0) {
    error = lookup == EAI_SYSTEM ? errno : ENXIO;
    reason = lookup == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(lookup);
    return -1;
  }
  const long long deadline = NowMilliseconds() + SocketConnectWithinMs;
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
    .Open = OpenSocketTarget,
    .Write = WriteDescriptorTarget,
    .Close = CloseDescriptorTarget,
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
  if (!ReadPlace(name, place)) {
    reason = "not a printer address: socket://HOST[:PORT]";
    return DosErrorNumber(ENXIO, DosErrorColumn::Device);
  }
  int error = 0;
  descriptor = ConnectPlace(place, error, reason);
  return descriptor >= 0 ? 0 : DosErrorNumber(error, DosErrorColumn::Device);
}

uint8_t ReadSocketStatus(const PrinterTarget& target, const PrinterStatusQuery* query) {
  CloseKeptConnection();
  SocketPlace place;
  if (!ReadPlace(target.Text, place)) return UnreachableStatus;
  int error = 0;
  const char* reason = nullptr;
  int descriptor = ConnectPlace(place, error, reason);
  if (descriptor < 0) return UnreachableStatus;
  uint8_t status = query != nullptr ? AskPrinterStatus(descriptor, *query) : ReadyStatus;
  if (status == ReadyStatus) {
    KeepConnection(target.Text, descriptor);
  } else {
    close(descriptor);
  }
  return status;
}
