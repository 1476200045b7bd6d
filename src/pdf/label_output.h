#pragma once
// Where a label document's bytes go: a file replaced atomically at the end, a descriptor written
// as a stream, or a writer of the caller's. Knows nothing of what the bytes are.

#include <cstddef>
#include <string>

#include "base/replaced_file.h"
#include "pdf/label_document.h"

// An output being written.
struct LabelOutput {
  LabelDocumentTarget Target;
  ReplacedFile File;    // a file target: where the file goes, and the file being written
  int Descriptor = -1;  // the file being written, or the target's descriptor
  int Error = 0;        // the first errno, 0 while all is well
  std::string Reason;   // what failed, for the user
};

// Starts output to target: for a file, makes the temporary file beside it. False with the
// reason kept in output when it cannot.
bool OpenLabelOutput(const LabelDocumentTarget& target, LabelOutput& output);

// Writes count bytes; false (with the reason kept) when they cannot all be written.
bool WriteLabelOutput(LabelOutput& output, const unsigned char* bytes, size_t count);

// Ends the output: a file is flushed to the disk and renamed over its path. False with the
// reason kept when that fails; the path then holds what it held before.
bool FinishLabelOutput(LabelOutput& output);

// Drops the output: a file's temporary file is removed and the path left as it was.
void DropLabelOutput(LabelOutput& output);
