#pragma once
// The labels a list's check made, kept for its print: in memory up to a bound, and beyond it in
// an unnamed temporary file, so that the list is read and parsed once and memory stays flat.

#include <cstddef>
#include <string>
#include <vector>

#include "lists/list_fault.h"
#include "printing/label_printing.h"

// Bytes of labels kept in memory before they go to the temporary file.
inline constexpr size_t SpoolMemoryBytes = size_t{256} * 1024;

// The spool: labels written one after the other, each as its line count (with a flag for UTF-8
// lines) and then each line's length and bytes.
struct LabelSpool {
  std::vector<unsigned char> Block;  // labels not yet in the file, or read back from it
  size_t Used = 0;                   // end of the labels in Block
  size_t Next = 0;                   // reading: the next label in Block
  int File = -1;                     // the temporary file, once Block has overflowed
  bool FileEnded = false;            // reading: the file has no more bytes
  long long Labels = 0;              // labels written
};

// Adds label to the spool; false with the reason in fault (ExitNoInput, no line) when the
// temporary file fails.
bool SpoolLabel(LabelSpool& spool, const LabelText& label, ListFault& fault);

// Makes the spool ready to be read from its first label; false with the reason in fault.
bool RewindSpool(LabelSpool& spool, ListFault& fault);

// Reads the next label into label: Item, End, or Stopped with the reason in fault.
ListRead ReadSpooledLabel(LabelSpool& spool, LabelText& label, ListFault& fault);

// Closes the temporary file; the spool is empty again.
void CloseSpool(LabelSpool& spool);
