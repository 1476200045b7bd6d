// Reading and checking the place a socket target names: the host as a name or an address (an IPv6
// address in brackets, checked as one), the port in its range, nothing after it.

#include "transport/core/socket_place.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

constexpr const char SocketPrefix[] = "socket://";
constexpr const char DefaultPort[] = "9100";

// Highest TCP port.
constexpr long HighestPort = 65535;

// What a name that names no socket printer is told.
constexpr const char NoHost[] = "no host is given: socket://HOST[:PORT]";
constexpr const char BadPort[] = "the port must be a number from 1 to 65535";
constexpr const char AfterPort[] = "nothing may follow the host and port: socket://HOST[:PORT]";
constexpr const char Unbracketed[] =
    "an IPv6 address is written in brackets: socket://[ADDRESS]:PORT";
constexpr const char BadAddress[] = "the address in brackets is not an IPv6 address";
constexpr const char BadHost[] =
    "the host must be a name of letters, digits, '-', '.' and '_', or an address";
constexpr const char LongHost[] = "the host name is too long";

// True when c may stand in a host name or an IPv4 address.
bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Whether text of count bytes is an IPv6 address, with a zone ("%eth0") after it or not.
bool IsIpv6Address(const char* text, size_t count) {
  char address[INET6_ADDRSTRLEN + 1] = {};
  const char* zone = static_cast<const char*>(std::memchr(text, '%', count));
  const size_t length = zone != nullptr ? static_cast<size_t>(zone - text) : count;
  if (length == 0 || length >= sizeof address) return false;
  if (zone != nullptr && zone + 1 == text + count) return false;
  std::memcpy(address, text, length);
  in6_addr parsed{};
  return inet_pton(AF_INET6, address, &parsed) == 1;
}

// Reads the port after the colon into place; false when it is not 1 to 65535.
bool ReadPort(const char* digits, SocketPlace& place) {
  const size_t count = std::strspn(digits, "0123456789");
  if (count == 0 || (digits[count] != '\0' && digits[count] != '/' && digits[count] != '?'))
    return false;
  long value = 0;
  for (size_t i = 0; i < count; ++i) {
    value = value * 10 + (digits[i] - '0');
    if (value > HighestPort) return false;
  }
  if (value < 1) return false;
  // Written again without leading zeros, as the lookup takes it.
  char text[SocketPortSize] = {};
  int at = SocketPortSize - 1;
  for (long rest = value; rest > 0; rest /= 10) text[--at] = static_cast<char>('0' + rest % 10);
  std::memcpy(place.Port, text + at, static_cast<size_t>(SocketPortSize - at));
  return true;
}

}  // namespace

const char* ReadSocketPlace(const char* name, SocketPlace& place) {
  place = SocketPlace{};
  const char* host = name + sizeof SocketPrefix - 1;
  const char* rest = nullptr;
  size_t hostLength = 0;
  if (host[0] == '[') {
    ++host;
    const char* close = std::strchr(host, ']');
    if (close == nullptr || !IsIpv6Address(host, static_cast<size_t>(close - host)))
      return BadAddress;
    hostLength = static_cast<size_t>(close - host);
    rest = close + 1;
  } else {
    hostLength = std::strcspn(host, ":/?");
    rest = host + hostLength;
    if (rest[0] == ':' && std::strchr(rest + 1, ':') != nullptr) return Unbracketed;
    if (hostLength == 0) return NoHost;
    for (size_t i = 0; i < hostLength; ++i) {
      if (!IsHostCharacter(host[i])) return BadHost;
    }
  }
  if (hostLength >= sizeof place.Host) return LongHost;
  std::memcpy(place.Host, host, hostLength);
  if (rest[0] == ':') {
    if (!ReadPort(rest + 1, place)) return BadPort;
    rest += 1 + std::strspn(rest + 1, "0123456789");
  } else {
    std::memcpy(place.Port, DefaultPort, sizeof DefaultPort);
  }
  if (rest[0] != '\0') return AfterPort;
  return nullptr;
}

bool LooksLikeSocketAddress(const char* value) {
  if (value == nullptr) return false;
  const char* colon = std::strrchr(value, ':');
  if (colon == nullptr || colon == value || std::strchr(value, ':') != colon) return false;
  for (const char* at = value; at < colon; ++at) {
    if (!IsHostCharacter(*at)) return false;
  }
  const size_t digits = std::strspn(colon + 1, "0123456789");
  return digits > 0 && digits <= 5 && colon[1 + digits] == '\0';
}
