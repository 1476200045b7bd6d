#pragma once
// The time for waits and deadlines.

// Milliseconds on a clock that never jumps (CLOCK_MONOTONIC).
long long NowMilliseconds();
