// Scratch folders for printer targets, and reading back what was printed.

#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Makes /tmp/stikwell-SUITE-XXXXXX for the running test suite; empty, with a failure, when it
// cannot.
std::string MakeScratchFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "/tmp/stikwell-";
  name += test != nullptr ? test->test_suite_name() : "test";
  name += "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << name << ": " << std::strerror(errno);
    return "";
  }
  return name;
}

}  // namespace

ScratchFolder::ScratchFolder() : Path(MakeScratchFolder()) {}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!Path.empty()) std::filesystem::remove_all(Path, error);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
