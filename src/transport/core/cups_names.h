#pragma once
// The names of CUPS and IPP targets, known to the program without the CUPS library: what a
// target's value starts with, and whether the rest names a queue of the CUPS server.

// A prefix of a CUPS or IPP target's value.
struct CupsPrefix {
  const char* Text;
  bool Queue;  // the rest is a queue of the CUPS server, else an IPP address
};

// The prefix that value starts with (in any case), or null.
const CupsPrefix* FindCupsPrefix(const char* value);
