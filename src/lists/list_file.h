#pragma once
// The list as a descriptor to read once from where it stands: a file, or standard input whatever
// it is (a pipe, a terminal, a redirected file).

#include <string>

#include "lists/list_fault.h"

// An open list.
struct ListFile {
  int Descriptor = -1;    // read from its current offset on
  bool Borrowed = false;  // standard input, which stays open
};

// Opens path ("-" is standard input); false with the reason in fault (ExitNoInput, the list's
// name as its file) when it cannot be read.
bool OpenListFile(const std::string& path, ListFile& file, ListFault& fault);

// Closes the list (standard input stays open).
void CloseListFile(ListFile& file);
