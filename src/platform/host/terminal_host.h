#pragma once
// The real terminal host's services for the rest of the host (the printer watch of a running job).

// Reads whatever the terminal has sent so far, without waiting, into the key queue; true when a
// Ctrl-C (03h) was among the keys read.
bool PollTerminalInput();
