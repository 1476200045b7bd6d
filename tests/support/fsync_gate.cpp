// The test's end of the fsync gate, and the signal masks of /proc/PID/status.

#include "support/fsync_gate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/pty/e2e_support.h"

namespace {

// Whether signal's bit is set in the hexadecimal mask on the line of /proc/PID/status that starts
// with field.
bool SignalInMask(pid_t pid, const char* field, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    unsigned long long mask = std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
    return ((mask >> (signal - 1)) & 1U) != 0;
  }
  return false;
}

}  // namespace

FsyncGate::FsyncGate(const std::string& folder, const std::string& library)
    : Library(library), Path(folder + "/fsync-gate") {
  // A program killed at the gate leaves no reader: the release must then fail quietly.
  std::signal(SIGPIPE, SIG_IGN);
  if (mkfifo(Path.c_str(), 0600) != 0)
    ADD_FAILURE() << "mkfifo " << Path << ": " << std::strerror(errno);
}

FsyncGate::~FsyncGate() {
  Release();
  unlink(Path.c_str());
}

void FsyncGate::Arm(PtyOptions& options) const {
  options.Env.emplace_back("LD_PRELOAD", Library);
  options.Env.emplace_back("STIKWELL_FSYNC_GATE", Path);
  // Under AddressSanitizer the interposer comes before the sanitizer's runtime; that is meant.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  std::string asan = sanitizer != nullptr ? std::string(sanitizer) + ":" : std::string();
  options.Env.emplace_back("ASAN_OPTIONS", asan + "verify_asan_link_order=0");
}

bool FsyncGate::WaitUntilHeld(PtySession& session) {
  // Opening for writing without waiting works only once the interposer has opened it to read.
  return WaitUntil(session, [&] {
    if (Writer < 0) Writer = open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return Writer >= 0;
  });
}

void FsyncGate::Arm(RunOptions& options) const {
  PtyOptions pty;
  Arm(pty);
  options.Env.insert(options.Env.end(), pty.Env.begin(), pty.Env.end());
}

bool FsyncGate::WaitUntilHeld(pid_t pid) {
  return WaitFor([&] {
           if (Writer < 0) Writer = open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
           if (Writer >= 0) return true;
           // A program that has ended (a zombie until it is reaped) never comes to the gate.
           std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
           std::string pidText, name, state;
           stat >> pidText >> name >> state;
           return state == "Z" || state.empty();
         }) &&
         Writer >= 0;
}

void FsyncGate::Release() {
  if (Writer < 0) return;
  const char byte = 'g';
  (void)!write(Writer, &byte, 1);
  close(Writer);
  Writer = -1;
}

bool SignalBlocked(pid_t pid, int signal) { return SignalInMask(pid, "SigBlk", signal); }

bool SignalPending(pid_t pid, int signal) { return SignalInMask(pid, "ShdPnd", signal); }
