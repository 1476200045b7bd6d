// The DOS printer devices LPT1..LPT3 over their Linux targets: open, write and close, each
// returning 0 or the DOS error number, and the fatal report of a failed printer operation.

#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/console_host.h"
#include "platform/core/cups_target.h"
#include "platform/core/dos_errors.h"
#include "platform/core/printer_buffer.h"
#include "platform/core/printer_ports.h"
#include "platform/core/printer_reason.h"
#include "platform/core/printer_test_seam.h"
#include "platform/core/socket_target.h"

extern char** environ;

namespace {

// The device of the running print job. Only one is open at a time.
struct PrinterDeviceState {
  bool Open = false;                               // a job has opened its device
  int Descriptor = -1;                             // the file, device, FIFO or command pipe
  pid_t Command = -1;                              // the command's process, or -1
  DosErrorColumn Column = DosErrorColumn::Device;  // how this target's errors are numbered
  bool Reporting = false;                          // the fatal report has begun
  bool Cups = false;                               // the job goes to a CUPS queue, not a descriptor
  bool Socket = false;                             // the descriptor is a network printer's socket
  bool Cancellable = false;                        // a socket or device: a break sends CancelText
  const char* Name = nullptr;                      // the target's value, for a kept reason
  const char* CancelText = nullptr;  // what tells the printer to drop the job, or null
};

PrinterDeviceState Device;

// Mode of a file created by printing to it; the umask takes its share.
constexpr mode_t CreatedFileMode = 0666;

// Signals a command gets back at their defaults, whatever the program does with them.
constexpr int CommandDefaultSignals[] = {SIGPIPE, SIGALRM, SIGINT,  SIGQUIT, SIGTERM,  SIGHUP,
                                         SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGXFSZ};

// Longest report line: "Runtime error NNN at " and the place.
constexpr int ReportLineSize = 160;

// The port number (1..3) of a device name "LPT1".."LPT3", or 0.
int PortOfName(const PortText& name) {
  constexpr const char* Names[PrinterPortCount] = {"LPT1", "LPT2", "LPT3"};
  for (int port = 1; port <= PrinterPortCount; ++port) {
    if (StringEquals(name, Names[port - 1])) return port;
  }
  return 0;
}

// True when the folder that would hold path does not exist.
bool FolderMissing(const char* path) {
  char folder[PATH_MAX];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return false;
  size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  if (length >= sizeof folder) return true;
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  struct stat info {};
  return stat(folder, &info) != 0 || !S_ISDIR(info.st_mode);
}

// Opens a regular file for appending, creating it when missing, and locks it for the job so that
// two jobs never mix; while another program holds it the job waits, and a break ends the wait. A
// file system without locks prints unlocked.
int OpenFileTarget(const char* path) {
  Device.Column = DosErrorColumn::File;
  int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, CreatedFileMode);
  if (descriptor < 0) {
    if (errno == ENOENT && FolderMissing(path)) return DosPathNotFound;
    return DosErrorNumber(errno, DosErrorColumn::File);
  }
  Device.Descriptor = descriptor;
  while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) HostCheckBreak();
  return 0;
}

// Whether an open terminal is the program's own: printing there would scroll the form away.
bool IsOwnTerminal(int descriptor) {
  pid_t session = -1;
  return isatty(descriptor) != 0 && ioctl(descriptor, TIOCGSID, &session) == 0 &&
         session == getsid(0);
}

// Opens a character device; a printer gets LP_ABORT so that paper-out and off-line come back as
// errors instead of endless retries in the driver. The program's own terminal is refused.
int OpenDeviceTarget(const PrinterTarget& target) {
  Device.Column = DosErrorColumn::Device;
  Device.Cancellable = true;
  int descriptor = -1;
  // A driver may wait in open; the printer watch's timer interrupts it to look for a break.
  while ((descriptor = open(target.Text, O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    HostCheckBreak();
  }
  if (descriptor < 0) return DosErrorNumber(errno, DosErrorColumn::Device);
  if (IsOwnTerminal(descriptor)) {
    close(descriptor);
    return DosErrorNumber(EACCES, DosErrorColumn::Device);
  }
  // A driver that refuses the setting still prints; it only retries where it could fail.
  if (target.Driver != PrinterDriver::Other) (void)ioctl(descriptor, LPABORT, 1);
  Device.Descriptor = descriptor;
  return 0;
}

// Opens a FIFO without waiting for a reader (none: not ready), then makes its writes blocking.
int OpenFifoTarget(const char* path) {
  Device.Column = DosErrorColumn::Device;
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return DosErrorNumber(errno, DosErrorColumn::Device);
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    int error = errno;
    close(descriptor);
    return DosErrorNumber(error, DosErrorColumn::Device);
  }
  Device.Descriptor = descriptor;
  return 0;
}

// Starts a command under /bin/sh -c with its standard input the write end's pipe and its
// standard output and error discarded.
int StartCommandTarget(const char* command) {
  Device.Column = DosErrorColumn::Device;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return DosErrorNumber(errno, DosErrorColumn::Device);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : CommandDefaultSignals) sigaddset(&defaults, signal);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, const_cast<char*>(command), nullptr};
  pid_t child = -1;
  int error = posix_spawn(&child, shell, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (error != 0) {
    close(ends[1]);
    return DosErrorNumber(error, DosErrorColumn::Device);
  }
  Device.Descriptor = ends[1];
  Device.Command = child;
  return 0;
}

// Job names a spooler shows for the print actions.
constexpr const char LabelsJobName[] = "Stikwell labels";

// The name of the next job; the labels unless the print action says otherwise.
const char* NextJobName = LabelsJobName;

// Creates the job on a CUPS queue or an IPP printer.
int OpenCupsTarget(const PrinterTarget& target) {
  Device.Column = DosErrorColumn::Device;
  Device.Cups = true;
  return OpenCupsJob(target.Text, NextJobName);
}

// Connects to a network printer.
int OpenSocketTarget(const PrinterTarget& target) {
  Device.Column = DosErrorColumn::Device;
  int descriptor = -1;
  int error = ConnectSocketTarget(target.Text, descriptor);
  if (error != 0) return error;
  Device.Descriptor = descriptor;
  Device.Socket = true;
  Device.Cancellable = true;
  Device.Name = target.Text;
  return 0;
}

// How each kind of target is opened.
struct TargetOpener {
  PrinterTargetKind Kind;
  int (*Open)(const PrinterTarget& target);
};

// clang-format off
constexpr TargetOpener TargetOpeners[] = {
  // kind                         opener
  { PrinterTargetKind::File,      [](const PrinterTarget& t) { return OpenFileTarget(t.Text); } },
  { PrinterTargetKind::Device,    OpenDeviceTarget },
  { PrinterTargetKind::Fifo,      [](const PrinterTarget& t) { return OpenFifoTarget(t.Text); } },
  { PrinterTargetKind::Command,   [](const PrinterTarget& t) { return StartCommandTarget(t.Text); } },
  { PrinterTargetKind::Cups,      OpenCupsTarget },
  { PrinterTargetKind::Socket,    OpenSocketTarget },
};
// clang-format on

// Opens the target of port by its kind; a port without a target is a device that is not there.
int OpenTarget(int port) {
  PrinterTarget target = FindPrinterTarget(port);
  for (const TargetOpener& opener : TargetOpeners) {
    if (opener.Kind == target.Kind) return opener.Open(target);
  }
  Device.Column = DosErrorColumn::Device;
  return DosErrorNumber(ENODEV, DosErrorColumn::Device);
}

// Waits for the command to end, letting a break in while it runs; 0 when it exited with status 0.
int WaitForCommand(pid_t command) {
  int status = 0;
  while (waitpid(command, &status, 0) < 0) {
    if (errno != EINTR) return DosErrorNumber(errno, DosErrorColumn::Device);
    HostCheckBreak();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return DosDeviceWriteFault;
}

// Writes count bytes to the open target whole: short writes and interrupts continue the same
// chunk. A break typed meanwhile is looked for after every part, so a job is watched for one as
// often as a chunk goes out, and at least every tick of the printer watch on a blocked write.
int WriteToTarget(const unsigned char* bytes, int count) {
  if (Device.Cups) {
    int error = WriteCupsJob(bytes, count);
    if (error == 0) HostCheckBreak();
    return error;
  }
  while (count > 0) {
    ssize_t written = write(Device.Descriptor, bytes, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) {
      HostCheckBreak();
      continue;
    }
    if (written < 0) {
      if (Device.Socket) KeepPrinterReason(Device.Name, std::strerror(errno));
      return DosErrorNumber(errno, Device.Column);
    }
    if (written == 0) return DosErrorNumber(EIO, Device.Column);
    bytes += written;
    count -= static_cast<int>(written);
    HostCheckBreak();
  }
  return 0;
}

// Forgets the open device without closing anything.
void ForgetDevice() {
  ResetPrinterBuffer();
  Device.Open = false;
  Device.Descriptor = -1;
  Device.Command = -1;
  Device.Cups = false;
  Device.Socket = false;
  Device.Cancellable = false;
  Device.Name = nullptr;
}

// The text that cancels the job on a break, for the next open; null for none.
const char* NextCancelText = nullptr;

}  // namespace

int OpenPrinterDevice(const PortText& name) {
  HostFlush();
  // A reader that goes away must come back as EPIPE, not end the program.
  signal(SIGPIPE, SIG_IGN);
  int port = PortOfName(name);
  if (port == 0) return DosErrorNumber(ENOENT, DosErrorColumn::Device);
  HostBeginPrinting();
  ResetPrinterBuffer();
  Device.Open = true;
  Device.CancelText = NextCancelText;
  int error = OpenTarget(port);
  NextJobName = LabelsJobName;
  NextCancelText = nullptr;
  if (error != 0) Device.Descriptor = -1;
  return error;
}

int WritePrinterDevice(const unsigned char* bytes, int count) {
  return GatherPrinterBytes(bytes, count, WriteToTarget);
}

int FlushPrinterDevice() {
  if (!Device.Open) return 0;
  return FlushPrinterBuffer(WriteToTarget);
}

int ClosePrinterDevice() {
  // A failure to write out what is held is the job's write fault; the device stays open for it.
  int error = FlushPrinterDevice();
  if (error != 0) return error;
  if (Device.Cups) {
    error = CloseCupsJob();
    ForgetDevice();
    HostEndPrinting();
    return error;
  }
  // Linux releases the descriptor even when close reports EINTR; only real errors count.
  if (close(Device.Descriptor) != 0 && errno != EINTR) error = DosErrorNumber(errno, Device.Column);
  if (Device.Command > 0) {
    int commandError = WaitForCommand(Device.Command);
    if (error == 0) error = commandError;
  }
  ForgetDevice();
  HostEndPrinting();
  return error;
}

void ReportRuntimeError(int number, const char* place) {
  // A failure while the report is being made must not start another one.
  if (Device.Reporting) _exit(number);
  Device.Reporting = true;
  if (Device.Open) HostEndPrinting();
  char line[ReportLineSize];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", number, place);
  HostEndProgram(number, line);
}

void NamePrinterJob(const char* name) { NextJobName = name; }

void SetPrinterCancelText(const char* text) { NextCancelText = text; }

void SendPrinterCancel() {
  if (!Device.Open || !Device.Cancellable || Device.Descriptor < 0 || Device.CancelText == nullptr)
    return;
  const size_t length = std::strlen(Device.CancelText);
  ssize_t sent = 0;
  if (Device.Socket) {
    sent = send(Device.Descriptor, Device.CancelText, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    int flags = fcntl(Device.Descriptor, F_GETFL);
    if (flags >= 0) fcntl(Device.Descriptor, F_SETFL, flags | O_NONBLOCK);
    sent = write(Device.Descriptor, Device.CancelText, length);
  }
  (void)sent;
  Device.CancelText = nullptr;
}

void DiscardPrinterDevice() {
  if (Device.Cups) DiscardCupsJob();
  if (Device.Descriptor >= 0) close(Device.Descriptor);
  if (Device.Command > 0) {
    int status = 0;
    waitpid(Device.Command, &status, 0);
  }
  ForgetDevice();
  Device.Reporting = false;
}
