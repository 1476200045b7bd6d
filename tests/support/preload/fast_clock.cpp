// An LD_PRELOAD shim for the tests: the monotonic clock of the program it is loaded into runs
// FAST_CLOCK_RATE times as fast as the real one from the program's first look at it, so
// that a deadline of half a minute passes in a few seconds. Only CLOCK_MONOTONIC changes;
// the program itself is the one that is installed.

#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

constexpr int64_t NanosecondsPerSecond = 1000000000;

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * NanosecondsPerSecond + time.tv_nsec;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
  static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const int64_t rate = [] {
    const char* text = std::getenv("FAST_CLOCK_RATE");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
    return static_cast<int64_t>(value > 1 ? value : 1);
  }();
  static int64_t start = -1;
  const int result = real(clock, time);
  if (result != 0 || clock != CLOCK_MONOTONIC || rate == 1) return result;
  const int64_t now = Nanoseconds(*time);
  if (start < 0) start = now;
  const int64_t fast = start + (now - start) * rate;
  time->tv_sec = static_cast<time_t>(fast / NanosecondsPerSecond);
  time->tv_nsec = static_cast<long>(fast % NanosecondsPerSecond);
  return 0;
}
