#pragma once
// The list as a file that can be read from its start twice, without holding it in memory.

#include <sys/types.h>

#include <string>

#include "outcome/outcome.h"

// An open list, readable from Start to its end as often as needed.
struct ListFile {
  int Descriptor = -1;  // the list itself, or the unnamed copy of one that can be read only once
  off_t Start = 0;      // offset of the list's first byte in Descriptor
};

// Opens path ("-" is standard input). A list that is not a regular file (a pipe, a terminal, a
// device) is first copied into an unnamed temporary file. Fails (ExitNoInput) when the list
// cannot be read or copied.
Outcome OpenListFile(const std::string& path, ListFile& file);

// Puts the next read back at the list's first byte; fails (ExitNoInput) when it cannot.
Outcome RewindListFile(const ListFile& file);

// Closes the list (standard input stays open).
void CloseListFile(ListFile& file);
