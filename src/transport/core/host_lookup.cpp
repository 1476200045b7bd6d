// The lookup runs in the C library's own helper thread (getaddrinfo_a), and the program waits
// for it in short steps until the deadline. A lookup that is still running at the deadline is
// cancelled; one that cannot be stopped keeps its slot until it ends, so that its request, hints
// and names stay valid while the helper uses them. The slots are fixed: no heap.

#include "transport/core/host_lookup.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/clock.h"
#include "platform/console_host.h"

namespace {

// How often a wait for the resolver stops to look for a Ctrl-C, in milliseconds.
constexpr int BreakLookMs = 100;

// Lookups that may still run at once: the one of now and those given up on.
constexpr int LookupSlots = 4;

// Longest host and port looked up.
constexpr int HostSize = 256;
constexpr int PortSize = 8;

// One lookup handed to the helper thread, with everything it reads.
struct LookupSlot {
  gaicb Request = {};
  addrinfo Hints = {};
  char Host[HostSize] = {};
  char Port[PortSize] = {};
  bool Busy = false;  // handed over and not yet collected
};

LookupSlot Slots[LookupSlots];

constexpr const char NotKnown[] = "the host name is not known";
constexpr const char NoAnswer[] = "the name lookup had no answer in time";
constexpr const char NoSlot[] = "too many name lookups are still waiting for an answer";

// Frees the slots of lookups given up on that have ended since.
void CollectEndedLookups() {
  for (LookupSlot& slot : Slots) {
    if (!slot.Busy || gai_error(&slot.Request) == EAI_INPROGRESS) continue;
    if (slot.Request.ar_result != nullptr) freeaddrinfo(slot.Request.ar_result);
    slot.Request.ar_result = nullptr;
    slot.Busy = false;
  }
}

// A free slot holding host and port, or null.
LookupSlot* TakeSlot(const char* host, const char* port) {
  CollectEndedLookups();
  const size_t hostLength = std::strlen(host);
  const size_t portLength = std::strlen(port);
  if (hostLength >= HostSize || portLength >= PortSize) return nullptr;
  for (LookupSlot& slot : Slots) {
    if (slot.Busy) continue;
    slot = LookupSlot{};
    std::memcpy(slot.Host, host, hostLength + 1);
    std::memcpy(slot.Port, port, portLength + 1);
    slot.Hints.ai_family = AF_UNSPEC;
    slot.Hints.ai_socktype = SOCK_STREAM;
    slot.Hints.ai_flags = AI_NUMERICSERV;
    slot.Request.ar_name = slot.Host;
    slot.Request.ar_service = slot.Port;
    slot.Request.ar_request = &slot.Hints;
    return &slot;
  }
  return nullptr;
}

// The result of an ended lookup, with the slot freed.
HostLookupResult CollectLookup(LookupSlot& slot, int error, addrinfo*& addresses,
                               const char*& reason) {
  slot.Busy = false;
  if (error == 0) {
    addresses = slot.Request.ar_result;
    slot.Request.ar_result = nullptr;
    return HostLookupResult::Found;
  }
  if (slot.Request.ar_result != nullptr) freeaddrinfo(slot.Request.ar_result);
  slot.Request.ar_result = nullptr;
  if (error == EAI_NONAME || error == EAI_NODATA || error == EAI_FAMILY) {
    reason = NotKnown;
    return HostLookupResult::Unknown;
  }
  reason = error == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(error);
  return HostLookupResult::Failed;
}

}  // namespace

HostLookupResult LookUpHost(const char* host, const char* port, long long deadline,
                            addrinfo*& addresses, const char*& reason) {
  addresses = nullptr;
  LookupSlot* slot = TakeSlot(host, port);
  if (slot == nullptr) {
    reason = NoSlot;
    return HostLookupResult::Failed;
  }
  gaicb* requests[] = {&slot->Request};
  const int started = getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr);
  if (started != 0) return CollectLookup(*slot, started, addresses, reason);
  slot->Busy = true;
  for (;;) {
    const int error = gai_error(&slot->Request);
    if (error != EAI_INPROGRESS) return CollectLookup(*slot, error, addresses, reason);
    const long long left = deadline - NowMilliseconds();
    if (left <= 0) break;
    const long long step = left < BreakLookMs ? left : BreakLookMs;
    const timespec wait = {0, static_cast<long>(step) * 1000000L};
    gai_suspend(requests, 1, &wait);
    HostCheckBreak();
  }
  // Given up: a cancelled lookup's slot is free again; one that runs on keeps it until it ends.
  if (gai_cancel(&slot->Request) == EAI_CANCELED) slot->Busy = false;
  reason = NoAnswer;
  return HostLookupResult::TimedOut;
}
