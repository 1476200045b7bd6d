#pragma once
// Folders and files that tests make for printers to write into.

#include <string>

// A fresh folder under /tmp named after the running test suite, removed with all it holds when this
// goes; Path is empty, and the test failed, when it could not be made.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string Path;
};

// The whole content of a file, empty when it cannot be read.
std::string ReadFile(const std::string& path);
