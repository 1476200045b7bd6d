#pragma once
// The presenter's output caught in memory instead of a terminal, for tests and benchmarks.

#include <string>

// The presenter's output function: appends what it sends to the captured bytes.
void CapturePresenterOutput(const char* bytes, int count);

// Every byte captured since the last call.
std::string TakePresenterOutput();

// Loads the terminfo entry of terminal (on /dev/null, since no real terminal is needed); false
// when the entry is missing.
bool LoadTestTerminal(const char* terminal);

// The text that bytes show, with the control sequences the presenter sends taken out: CSI,
// OSC (to BEL or ST), ESC with one intermediate and a final byte (charset selection), ESC with
// one byte, SI.
std::string ShownText(const std::string& bytes);
