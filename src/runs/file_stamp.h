#pragma once
// What a file held when a run read it: its size and the SHA-256 of its bytes, so that a resumed
// run can tell the same list from a changed one.

#include <string>

#include "runs/journal.h"

// Reads the file at path into stamp (its path as given); false with the system's words in error.
bool StampFile(const std::string& path, FileStamp& stamp, std::string& error);

// What differs between the file as the journal knew it and as it is now, as "its size is N bytes,
// was M" or "its bytes differ"; empty when nothing does.
std::string StampDifference(const FileStamp& then, const FileStamp& now);
