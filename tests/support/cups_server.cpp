// The tests' private CUPS server.

#include "support/cups_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/shell_command.h"

extern char** environ;

namespace {

constexpr const char CupsDaemon[] = "/usr/sbin/cupsd";

// How long cupsd may take to answer after start, and to end after SIGTERM.
constexpr auto StartGuard = std::chrono::seconds(20);
constexpr auto StopGuard = std::chrono::seconds(10);

// Attempts at starting, each on a fresh port, for a port taken between choosing and binding.
constexpr int StartAttempts = 3;

// The backend: "stikwelltest:FOLDER" devices. With no arguments it lists itself, as backends
// do; with FOLDER/media-empty present it tells cupsd the printer has no paper; otherwise it
// writes the job's bytes to FOLDER/job-ID.out, whole or not at all, and its user, title and
// document format to FOLDER/job-ID.about. FOLDER/count counts the jobs it was given; with
// FOLDER/rate holding a number of bytes per second, the job takes as long as a printer of that
// speed would (a sleep after it has the bytes). With
// FOLDER/fault holding "abort N" or "stop N" the Nth job (or with "@TITLE" each job of that title)
// reads its bytes, keeps none of them and fails: exit 1 (the job aborted, under the abort-job error
// policy), exit 4 (the queue stopped) or exit 5 (the job cancelled).
constexpr const char BackendScript[] = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct stikwelltest "Unknown" "Stikwell test printer"'; exit 0; }
folder=${DEVICE_URI#stikwelltest:}
if [ -e "$folder/media-empty" ]; then
  echo "STATE: +media-empty-error" >&2
  exit 0
fi
printf '%s\n%s\n%s\n' "$2" "$3" "$CONTENT_TYPE" >"$folder/job-$1.about"
count=$(( $(cat "$folder/count" 2>/dev/null || echo 0) + 1 ))
echo "$count" >"$folder/count"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$folder/job-$1.part" || exit 1
if [ -e "$folder/fault" ]; then
  read -r mode at <"$folder/fault"
  if [ "$count" = "$at" ] || [ "@$3" = "$at" ]; then
    echo "ERROR: told to fail at job $count" >&2
    [ "$mode" = stop ] && exit 4
    [ "$mode" = cancel ] && exit 5
    exit 1
  fi
fi
if [ -e "$folder/rate" ]; then
  size=$(wc -c <"$folder/job-$1.part")
  read -r rate <"$folder/rate"
  delay=$(awk -v size="$size" -v rate="$rate" 'BEGIN { printf "%.3f", size / rate }')
  sleep "$delay"
fi
mv "$folder/job-$1.part" "$folder/job-$1.out"
)";

// A port of 127.0.0.1 that nothing listens on just now.
int FreePort() {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(probe);
  return port;
}

// True when something accepts connections on port of 127.0.0.1.
bool Listening(int port) {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool answered = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return answered;
}

bool WriteText(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
  file.close();
  return file.good() && chmod(path.c_str(), mode) == 0;
}

}  // namespace

CupsServer::CupsServer() {
  if (Scratch.Path.empty()) {
    Problem = "no scratch folder";
    return;
  }
  if (access(CupsDaemon, X_OK) != 0) {
    Problem = std::string(CupsDaemon) + " is not installed (Debian package cups-daemon)";
    return;
  }
  for (int attempt = 0; attempt < StartAttempts && !Running(); ++attempt) {
    if (Start()) break;
  }
}

CupsServer::~CupsServer() {
  if (Pid <= 0) return;
  kill(Pid, SIGCONT);
  kill(Pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + StopGuard;
  int status = 0;
  while (waitpid(Pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool CupsServer::Start() {
  const std::string& root = Scratch.Path;
  // conf/ssl holds the certificate cupsd makes itself for encrypted connections.
  for (const char* folder : {"/conf", "/conf/ssl", "/bin", "/bin/backend", "/spool", "/spool/tmp",
                             "/cache", "/state", "/log", "/jobs"}) {
    mkdir((root + folder).c_str(), 0755);
  }
  // Everything but the backends comes from the installed CUPS.
  for (const char* part : {"daemon", "notifier", "filter", "monitor", "cgi-bin"}) {
    std::string link = root + "/bin/" + part;
    unlink(link.c_str());
    if (symlink((std::string("/usr/lib/cups/") + part).c_str(), link.c_str()) != 0) return false;
  }
  // Not world-readable: a cupsd running as root runs it as root too.
  if (!WriteText(root + "/bin/backend/stikwelltest", BackendScript, 0700)) return false;
  Port = FreePort();
  const std::string conf =
      "Listen 127.0.0.1:" + std::to_string(Port) +
      "\nLogLevel debug\nMaxLogSize 0\nBrowsing No\nBrowseLocalProtocols none\n"
      "WebInterface No\nDefaultAuthType None\nMaxJobs 0\n"
      "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n"
      "</Policy>\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
  const std::string files =
      "ServerRoot " + root + "/conf\nServerBin " + root + "/bin\nRequestRoot " + root +
      "/spool\nTempDir " + root + "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
      "/state\nDataDir /usr/share/cups\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
      "/log/access_log\nPageLog " + root + "/log/page_log\n";
  if (!WriteText(root + "/conf/cupsd.conf", conf, 0644) ||
      !WriteText(root + "/conf/cups-files.conf", files, 0644)) {
    return false;
  }
  std::string confPath = root + "/conf/cupsd.conf";
  std::string filesPath = root + "/conf/cups-files.conf";
  std::string outputPath = root + "/log/cupsd.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: a signal meant for the program under test never reaches it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  char* arguments[] = {const_cast<char*>(CupsDaemon),
                       const_cast<char*>("-f"),
                       const_cast<char*>("-c"),
                       confPath.data(),
                       const_cast<char*>("-s"),
                       filesPath.data(),
                       nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, CupsDaemon, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Problem = "cannot start cupsd";
    return false;
  }
  Pid = pid;
  if (WaitUntilAnswering()) return true;
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
  Pid = -1;
  Problem = "cupsd did not start: " + LogTail();
  return false;
}

bool CupsServer::WaitUntilAnswering() {
  auto deadline = std::chrono::steady_clock::now() + StartGuard;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
      Pid = -1;
      return false;
    }
    if (Listening(Port) && Run("lpstat -r")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string CupsServer::LogTail() const {
  std::string log =
      ReadFile(Scratch.Path + "/log/cupsd.out") + ReadFile(Scratch.Path + "/log/error_log");
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

long long CupsServer::BytesBeingReceived() const {
  // cupsd spools a request body under a name of eight hex digits until the request is whole.
  long long largest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch.Path + "/spool", error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 8 || name.find_first_not_of("0123456789abcdef") != std::string::npos) {
      continue;
    }
    std::error_code sizeError;
    auto size = static_cast<long long>(entry.file_size(sizeError));
    if (!sizeError && size > largest) largest = size;
  }
  return largest;
}

void CupsServer::Pause() const { kill(Pid, SIGSTOP); }

void CupsServer::Resume() const { kill(Pid, SIGCONT); }

void CupsServer::Kill() {
  if (Pid <= 0) return;
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
  Pid = -1;
}

std::string CupsServer::Address() const { return "127.0.0.1:" + std::to_string(Port); }

bool CupsServer::AddQueue(const std::string& queue) {
  std::string folder = Scratch.Path + "/jobs/" + queue;
  mkdir(folder.c_str(), 0755);
  return Run("lpadmin -p " + queue + " -E -v stikwelltest:" + folder);
}

bool CupsServer::AddDriverQueue(const std::string& queue, const std::string& ppd) {
  // The filters run as lp: they must reach the spool and write their temporary files.
  chmod(Scratch.Path.c_str(), 0755);
  chmod((Scratch.Path + "/spool").c_str(), 0755);
  chmod((Scratch.Path + "/spool/tmp").c_str(), 01777);
  std::string folder = Scratch.Path + "/jobs/" + queue;
  mkdir(folder.c_str(), 0755);
  return Run("lpadmin -p " + queue + " -E -v stikwelltest:" + folder + " -P " + ppd);
}

bool CupsServer::AddModelQueue(const std::string& queue, const std::string& model) {
  chmod(Scratch.Path.c_str(), 0755);
  chmod((Scratch.Path + "/spool").c_str(), 0755);
  chmod((Scratch.Path + "/spool/tmp").c_str(), 01777);
  std::string folder = Scratch.Path + "/jobs/" + queue;
  mkdir(folder.c_str(), 0755);
  // What "lpadmin -m MODEL" installs is what cups-driverd gets from the model's driver program
  // (DRIVER:...): made the same way here, since cups-driverd comes with the cups package, which
  // would start a print server of the machine's own.
  const std::string program = "/usr/lib/cups/driver/" + model.substr(0, model.find(':'));
  const std::string ppd = folder + ".ppd";
  std::string output;
  if (Run(program + " cat " + model + " > " + ppd, &output) &&
      Run("lpadmin -p " + queue + " -E -v stikwelltest:" + folder + " -P " + ppd, &output))
    return true;
  Problem = "lpadmin -m " + model + ": " + output;
  return false;
}

std::string CupsServer::ErrorLog() const {
  std::ifstream file(Scratch.Path + "/log/error_log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool CupsServer::Run(const std::string& command, std::string* output) const {
  std::string line = "export CUPS_SERVER=" + Address() + "; (" + command + ") 2>&1";
  int status = -1;
  std::string text = CaptureCommand(line, &status);
  if (output != nullptr) *output = text;
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<PrintedJob> CupsServer::Printed(const std::string& queue) const {
  std::vector<PrintedJob> jobs;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(Scratch.Path + "/jobs/" + queue, error)) {
    if (entry.path().extension() != ".out") continue;
    PrintedJob job;
    job.Id = std::stoi(entry.path().stem().string().substr(4));
    job.Bytes = ReadFile(entry.path().string());
    std::istringstream about(ReadFile(entry.path().parent_path().string() + "/job-" +
                                      std::to_string(job.Id) + ".about"));
    std::getline(about, job.User);
    std::getline(about, job.Title);
    std::getline(about, job.Format);
    jobs.push_back(job);
  }
  std::sort(jobs.begin(), jobs.end(),
            [](const PrintedJob& a, const PrintedJob& b) { return a.Id < b.Id; });
  return jobs;
}

void CupsServer::SetMediaEmpty(const std::string& queue, bool empty) const {
  std::string flag = Scratch.Path + "/jobs/" + queue + "/media-empty";
  if (empty) {
    WriteText(flag, "", 0644);
  } else {
    unlink(flag.c_str());
  }
}

std::string CupsServer::JobsListed(const std::string& queue, const std::string& state) const {
  std::string output;
  Run("lpstat -W " + state + " -o " + queue, &output);
  return output;
}

bool CupsServer::AddClass(const std::string& name, const std::vector<std::string>& members) {
  for (const std::string& member : members) {
    std::string command = "lpadmin -p ";
    command += member;
    command += " -c ";
    command += name;
    if (!Run(command)) return false;
  }
  return Run("cupsenable " + name + " && cupsaccept " + name);
}

void CupsServer::SetBackendFault(const std::string& queue, const std::string& mode,
                                 const std::string& job) const {
  if (mode == "abort") Run("lpadmin -p " + queue + " -o printer-error-policy=abort-job");
  WriteText(Scratch.Path + "/jobs/" + queue + "/fault", mode + " " + job + "\n", 0644);
}

long long CupsServer::JobsGiven(const std::string& queue) const {
  const std::string text = ReadFile(Scratch.Path + "/jobs/" + queue + "/count");
  return text.empty() ? 0 : std::stoll(text);
}

size_t CupsServer::PrintedCount(const std::string& queue) const {
  size_t count = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(Scratch.Path + "/jobs/" + queue, error)) {
    if (entry.path().extension() == ".out") ++count;
  }
  return count;
}

void CupsServer::SetBackendRate(const std::string& queue, long long bytesPerSecond) const {
  WriteText(Scratch.Path + "/jobs/" + queue + "/rate", std::to_string(bytesPerSecond) + "\n", 0644);
}
