#pragma once
// The name lookup of a network printer's host, bounded by a deadline: the resolver's own waits
// (seconds per server and try) never hold up a check or a job beyond its budget.

#include <netdb.h>

// What became of a lookup.
enum class HostLookupResult {
  Found,     // addresses holds the host's addresses, to be freed with freeaddrinfo
  Unknown,   // the name does not exist: a mistake of the setup, not a printer to try again
  Failed,    // the resolver failed for now (no server answered, no network)
  TimedOut,  // no answer before the deadline
};

// Looks up host and the numeric port for a stream connection before deadline (monotonic
// milliseconds), looking for a Ctrl-C every 100 ms while it waits; reason holds the failure's
// words (a static text) when it is not Found.
HostLookupResult LookUpHost(const char* host, const char* port, long long deadline,
                            addrinfo*& addresses, const char*& reason);
