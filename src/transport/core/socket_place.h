#pragma once
// Where a socket target's printer is: the host and port read from "socket://HOST[:PORT]", and
// what is wrong with a value that does not name one, told when the printers file or the
// environment is read.

// Longest host and port read from a target.
inline constexpr int SocketHostSize = 256;
inline constexpr int SocketPortSize = 8;

// A target's host and port (port 9100 unless given).
struct SocketPlace {
  char Host[SocketHostSize] = {};
  char Port[SocketPortSize] = {};
};

// Reads "socket://HOST[:PORT]" into place: null, or what is wrong with the name (a static text).
// A host is a name of letters, digits, '-', '.' and '_', an IPv4 address, or an IPv6 address in
// brackets; the port is 1 to 65535; nothing follows.
const char* ReadSocketPlace(const char* name, SocketPlace& place);

// True when value, which names no target kind of its own, reads as HOST:PORT: a printer on the
// network meant, written without "socket://".
bool LooksLikeSocketAddress(const char* value);
