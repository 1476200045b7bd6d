#pragma once
// What the platform core needs from its host: the real terminal in the program, a scripted
// keyboard and an invisible screen in the tests. Exactly one host is linked into each program.

#include <cstdint>

// Measures the host's screen and prepares its keyboard. Called once, by AttachConsole.
// monochrome is true when the host shows no colours.
void HostAttach(int& columns, int& rows, bool& monochrome);

// Shows the host what the console holds now.
void HostFlush();

// Flushes, then blocks until at least one key word is queued (see key_queue.h).
void HostWaitForKey();

// Ends the program: shows the screen, restores the host's terminal, writes reportLine and a new
// line to standard output when it is not null, then reasonLine as "stikwell: REASON" on standard
// error when it is not null, and exits with exitCode. A second call, from within the first,
// exits at once with its code.
[[noreturn]] void HostEndProgram(int exitCode, const char* reportLine, const char* reasonLine);

// Called around a print job and after each piece handed to the printer, so that the host can end
// the program (exit code 255) when the user breaks in while the printer is written. A begin while
// a job is watched, and an end while none is, do nothing.
void HostBeginPrinting();
void HostCheckBreak();
void HostEndPrinting();

// Holds the host's interrupts of the job while a library that restarts its own waits on every
// interrupt waits for a printer (the CUPS library); HostCheckBreak still looks for the break then,
// when it is called. The hold ends with the job.
void HostHoldInterrupts();
