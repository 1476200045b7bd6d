// A launcher for the tests that need name lookups the test controls: it runs a program in a
// network and mount namespace of its own (an unprivileged user namespace), whose /etc/hosts is
// the test's file and whose resolver is as asked, then executes the program.
//
//   stikwell_private_resolver HOSTS files  -- PROGRAM [ARG]...   hosts from HOSTS only
//   stikwell_private_resolver HOSTS silent -- PROGRAM [ARG]...   HOSTS, then a name server on
//       127.0.0.1 that takes every question and never answers (a socket nothing reads)
//
// The resolver's files are written beside HOSTS. Exits with 77 when the namespaces cannot be
// made, so that a test can skip; the program's own status otherwise.

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The status that tells the test the setup cannot be made here.
constexpr int CannotSetUp = 77;

// Says what failed and exits with CannotSetUp.
[[noreturn]] void GiveUp(const char* what) {
  std::fprintf(stderr, "stikwell_private_resolver: %s: %s\n", what, std::strerror(errno));
  _exit(CannotSetUp);
}

// Writes text as the whole file at path.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0)
    GiveUp(path.c_str());
}

// Maps this user and group to themselves in the new user namespace.
void MapIdentity(uid_t uid, gid_t gid) {
  WriteFile("/proc/self/setgroups", "deny");
  WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
  WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
}

// Brings the loopback interface of the new network namespace up.
void BringLoopbackUp() {
  int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0) GiveUp("socket");
  ifreq request = {};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (ioctl(control, SIOCGIFFLAGS, &request) != 0) GiveUp("SIOCGIFFLAGS");
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  if (ioctl(control, SIOCSIFFLAGS, &request) != 0) GiveUp("SIOCSIFFLAGS");
  close(control);
}

// Puts the file at from over the file at onto, for this namespace only.
void Cover(const std::string& from, const char* onto) {
  if (mount(from.c_str(), onto, nullptr, MS_BIND, nullptr) != 0) GiveUp(onto);
}

// Opens a name server's socket on 127.0.0.1:53 that nothing ever reads; kept open into the
// program, so that every question reaches it and none is refused.
void OpenSilentServer() {
  int server = socket(AF_INET, SOCK_DGRAM, 0);
  if (server < 0) GiveUp("socket");
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    GiveUp("bind 127.0.0.1:53");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: %s HOSTS files|silent -- PROGRAM [ARG]...\n", argv[0]);
    return 64;
  }
  const std::string hosts = argv[1];
  const bool silent = std::strcmp(argv[2], "silent") == 0;
  const std::string folder = hosts.substr(0, hosts.rfind('/') + 1);
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) GiveUp("unshare");
  MapIdentity(uid, gid);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) GiveUp("mount /");
  BringLoopbackUp();
  WriteFile(folder + "nsswitch.conf", silent ? "hosts: files dns\n" : "hosts: files\n");
  // The resolver's own waits, far beyond any deadline of the program's.
  WriteFile(folder + "resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
  Cover(hosts, "/etc/hosts");
  Cover(folder + "nsswitch.conf", "/etc/nsswitch.conf");
  Cover(folder + "resolv.conf", "/etc/resolv.conf");
  if (silent) OpenSilentServer();
  execv(argv[4], argv + 4);
  GiveUp(argv[4]);
}
