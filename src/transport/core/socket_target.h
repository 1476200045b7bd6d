#pragma once
// Printer ports whose target is a printer on the network taking raw TCP: "socket://HOST[:PORT]",
// port 9100 unless given (the port of HP JetDirect and Zebra print servers).

#include <cstdint>

#include "transport/core/printer_ports.h"
#include "transport/printer_port_setup.h"

// True when a port's value names a socket target.
bool IsSocketTargetName(const char* value);

// How long a connect, its name lookup included, waits for the printer in all, in milliseconds.
inline constexpr int SocketConnectWithinMs = 5000;

// How long a job's writes and its close may wait for the printer to take any of it, in
// milliseconds: as long as a print server's exchanges.
inline constexpr int SocketProgressWithinMs = 30000;

// Connects to the target named name within SocketConnectWithinMs, looking for a Ctrl-C while it
// waits; 0 with descriptor set to the connected (blocking) socket, or the DOS error number with
// reason set to the failure's words (a static text).
int ConnectSocketTarget(const char* name, int& descriptor, const char*& reason);

// The status byte of a socket target: 08h when it cannot be connected to (a host that does not
// exist noted as a setup problem); with a query the answer to its question on the connection
// (90h when it stays silent); else 90h. Why it is not ready is noted for the report. A connection
// that found the printer ready is kept: the next open of the same target writes its job on it
// when the printer has neither closed it nor sent more since; any other open closes it.
uint8_t ReadSocketStatus(const PrinterTarget& target, const PrinterStatusQuery* query);

// Closes the connection the last status query kept, if any.
void CloseKeptConnection();
