// The stalling print server: just enough HTTP and IPP to pass for a printer up to Create-Job.

#include "support/stalled_ipp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "support/silent_server.h"

namespace {

// IPP operation codes and the tags and value tags of the answers (RFC 8010).
constexpr int GetPrinterAttributes = 0x000B;
constexpr int CreateJob = 0x0005;
constexpr uint8_t OperationGroup = 0x01, JobGroup = 0x02, EndOfAttributes = 0x03,
                  PrinterGroup = 0x04;
constexpr uint8_t IntegerTag = 0x21, BooleanTag = 0x22, EnumTag = 0x23, TextTag = 0x41,
                  KeywordTag = 0x44, CharsetTag = 0x47, LanguageTag = 0x48;
constexpr int IdleState = 3, PendingHeldJobState = 4;
constexpr int NotPossibleStatus = 0x0404;  // client-error-not-possible

// Longest request head and body the server reads.
constexpr size_t RequestLimit = 1 << 20;

// Appends a big-endian number of size bytes.
void AppendNumber(std::string& out, uint32_t value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

// Appends one attribute of value tag, name and raw value.
void AppendAttribute(std::string& out, uint8_t tag, const std::string& name,
                     const std::string& value) {
  out += static_cast<char>(tag);
  AppendNumber(out, static_cast<uint32_t>(name.size()), 2);
  out += name;
  AppendNumber(out, static_cast<uint32_t>(value.size()), 2);
  out += value;
}

std::string Number(uint32_t value) {
  std::string out;
  AppendNumber(out, value, 4);
  return out;
}

// The IPP answer to a request: its status, the operation attributes and the group given.
std::string IppAnswer(int status, uint32_t requestId, const std::string& group) {
  std::string out = {2, 0};
  AppendNumber(out, static_cast<uint32_t>(status), 2);
  AppendNumber(out, requestId, 4);
  out += static_cast<char>(OperationGroup);
  AppendAttribute(out, CharsetTag, "attributes-charset", "utf-8");
  AppendAttribute(out, LanguageTag, "attributes-natural-language", "en");
  if (status != 0)
    AppendAttribute(out, TextTag, "status-message", StalledIppServer::RefusalMessage);
  out += group;
  out += static_cast<char>(EndOfAttributes);
  return out;
}

std::string PrinterAttributes() {
  std::string group(1, static_cast<char>(PrinterGroup));
  AppendAttribute(group, EnumTag, "printer-state", Number(IdleState));
  AppendAttribute(group, KeywordTag, "printer-state-reasons", "none");
  AppendAttribute(group, BooleanTag, "printer-is-accepting-jobs", std::string(1, '\1'));
  return group;
}

std::string JobAttributes() {
  std::string group(1, static_cast<char>(JobGroup));
  AppendAttribute(group, IntegerTag, "job-id", Number(1));
  AppendAttribute(group, EnumTag, "job-state", Number(PendingHeldJobState));
  return group;
}

// Reads more of a connection into buffer; false at its end.
bool ReadMore(int connection, std::string& buffer) {
  char chunk[4096];
  ssize_t count = 0;
  while ((count = read(connection, chunk, sizeof chunk)) < 0 && errno == EINTR) {
  }
  if (count <= 0 || buffer.size() > RequestLimit) return false;
  buffer.append(chunk, static_cast<size_t>(count));
  return true;
}

// The value of header name in an HTTP head, or empty.
std::string HeaderValue(const std::string& head, const char* name) {
  size_t at = 0;
  const size_t length = std::strlen(name);
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (strncasecmp(head.c_str() + at, name, length) == 0 && head[at + length] == ':') {
      size_t start = head.find_first_not_of(' ', at + length + 1);
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return "";
}

// Reads one HTTP request from connection into its body; false when the connection ended first.
bool ReadRequest(int connection, std::string& pending, std::string& body) {
  size_t headEnd = 0;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(connection, pending)) return false;
  }
  const std::string head = pending.substr(0, headEnd);
  pending.erase(0, headEnd + 4);
  body.clear();
  if (strcasecmp(HeaderValue(head, "Transfer-Encoding").c_str(), "chunked") != 0) {
    const size_t length = std::strtoul(HeaderValue(head, "Content-Length").c_str(), nullptr, 10);
    while (pending.size() < length) {
      if (!ReadMore(connection, pending)) return false;
    }
    body = pending.substr(0, length);
    pending.erase(0, length);
    return true;
  }
  for (;;) {
    size_t lineEnd = 0;
    while ((lineEnd = pending.find("\r\n")) == std::string::npos) {
      if (!ReadMore(connection, pending)) return false;
    }
    const size_t size = std::strtoul(pending.c_str(), nullptr, 16);
    while (pending.size() < lineEnd + 2 + size + 2) {
      if (!ReadMore(connection, pending)) return false;
    }
    body += pending.substr(lineEnd + 2, size);
    pending.erase(0, lineEnd + 2 + size + 2);
    if (size == 0) return true;
  }
}

// Sends an HTTP 200 answer carrying the IPP answer.
void Answer(int connection, const std::string& ipp) {
  const std::string message =
      "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
      std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
  (void)!send(connection, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace

StalledIppServer::StalledIppServer(Stall stall, std::string printerAttributes)
    : Mode(stall), MorePrinterAttributes(std::move(printerAttributes)) {
  int port = 0;
  Listener = ListenOnLoopback(port);
  if (Listener < 0 || pipe2(StopPipe, O_CLOEXEC) != 0) return;
  Uri = "ipp://127.0.0.1:" + std::to_string(port) + "/printers/stalled";
  Server = std::thread([this] { Serve(); });
}

StalledIppServer::~StalledIppServer() {
  if (Server.joinable()) {
    (void)!write(StopPipe[1], "x", 1);
    Server.join();
  }
  for (int connection : Connections) close(connection);
  for (int fd : {Listener, StopPipe[0], StopPipe[1]}) {
    if (fd >= 0) close(fd);
  }
}

void StalledIppServer::Serve() {
  for (;;) {
    pollfd watched[2] = {{Listener, POLLIN, 0}, {StopPipe[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) return;
    if (watched[1].revents != 0) return;
    if (watched[0].revents == 0) continue;
    int connection = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) Converse(connection);
  }
}

// Answers the requests of one connection, one after the other, until it ends or the job is made.
void StalledIppServer::Converse(int connection) {
  std::string pending, body;
  while (ReadRequest(connection, pending, body)) {
    if (body.size() < 8) break;
    const int operation = (static_cast<uint8_t>(body[2]) << 8) | static_cast<uint8_t>(body[3]);
    uint32_t requestId = 0;
    for (int i = 4; i < 8; ++i) requestId = (requestId << 8) | static_cast<uint8_t>(body[i]);
    if (operation == GetPrinterAttributes) {
      Answer(connection, IppAnswer(0, requestId, PrinterAttributes() + MorePrinterAttributes));
      continue;
    }
    if (operation != CreateJob) break;
    Answer(connection, IppAnswer(0, requestId, JobAttributes()));
    ++Created;
    if (Mode == Stall::Silent) {
      // Holds the connection without reading it, until the server goes.
      std::lock_guard<std::mutex> lock(Held);
      Connections.push_back(connection);
      return;
    }
    if (Mode == Stall::Refuses && ReadRequest(connection, pending, body) && body.size() >= 8) {
      requestId = 0;
      for (int i = 4; i < 8; ++i) requestId = (requestId << 8) | static_cast<uint8_t>(body[i]);
      Answer(connection, IppAnswer(NotPossibleStatus, requestId, ""));
    }
    break;
  }
  close(connection);
}
