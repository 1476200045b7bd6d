#pragma once
// The real terminal host's services for the rest of the host (the printer watch of a running job).

// Reads whatever the terminal has sent so far, without waiting, into the key queue, and repaints
// when that is due; true when a Ctrl-C is among the queued keys, typed ahead or just now.
bool PollTerminalInput();

// Ends the program from a signal handler as every ending signal does: the terminal given back,
// then exit code 128 + signal. Async-signal-safe.
[[noreturn]] void EndOnSignal(int signal);
