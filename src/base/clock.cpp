// The monotonic clock in milliseconds.

#include "base/clock.h"

#include <ctime>

long long NowMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
