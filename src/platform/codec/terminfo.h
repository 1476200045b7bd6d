#pragma once
// The terminfo entry of the terminal in use: loaded once, then read by the key decoder and the
// presenter, which copy what they need. The only file that includes the terminfo headers.

// Capacity of one copied capability string, NUL included; a longer string counts as absent.
inline constexpr int TerminfoStringCapacity = 160;

// Loads the terminfo entry termName for the terminal on fd, replacing the one loaded before.
// False when the entry is unknown.
bool LoadTerminfo(const char* termName, int fd);

// Copies string capability name into text, without padding ($<..>); false and an empty text when
// the entry lacks it.
bool CopyTerminfoString(const char* name, char (&text)[TerminfoStringCapacity]);

// Numeric capability name, or -1 when absent.
int TerminfoNumber(const char* name);

// Boolean capability name.
bool TerminfoFlag(const char* name);

// Instantiates a parameterised capability string with one or two numbers; "" when it cannot.
const char* FormatTerminfo(const char* capability, int first);
const char* FormatTerminfo(const char* capability, int first, int second);
// The same with one text parameter (%p1%s).
const char* FormatTerminfoText(const char* capability, const char* text);
