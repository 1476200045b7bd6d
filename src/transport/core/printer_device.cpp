// The DOS printer devices LPT1..LPT3 over their Linux targets: open, write and close, each
// returning 0 or the DOS error number, with the target and the reason of a failure: the system's
// words, or a print server's.

#include "transport/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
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
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/replaced_file.h"
#include "base/utf8.h"
#include "platform/console_host.h"
#include "platform/program_exit.h"
#include "transport/core/cups_target.h"
#include "transport/core/dos_errors.h"
#include "transport/core/printer_buffer.h"
#include "transport/core/printer_device_state.h"
#include "transport/core/printer_ports.h"
#include "transport/core/socket_target.h"

extern char** environ;

PrinterDeviceState PrinterDevice;

namespace {

// Mode of a file created by printing to it; the umask takes its share.
constexpr mode_t CreatedFileMode = 0666;

// Signals a command gets back at their defaults, whatever the program does with them.
constexpr int CommandDefaultSignals[] = {SIGPIPE, SIGALRM, SIGINT,  SIGQUIT, SIGTERM,  SIGHUP,
                                         SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGXFSZ};

// The DOS names of the printer ports, LPT1 first.
constexpr const char* PortNames[PrinterPortCount] = {"LPT1", "LPT2", "LPT3"};

// Longest target name and failure kept for the report; a name escaped takes at most four times
// its bytes, and the reason has room of its own after it.
constexpr int TargetNameSize = PATH_MAX;
constexpr int ReasonRoom = 320;
constexpr int FailureSize = 4 * TargetNameSize + ReasonRoom;

// Why the job's last operation failed, kept from the failure until the next job opens, past the
// device's own state, which a close forgets.
struct JobFailure {
  char Target[TargetNameSize] = {};  // the target as the user named it
  char Text[FailureSize] = {};       // "TARGET: REASON", empty when nothing failed
};

JobFailure Failure;

// Notes why the job failed, "TARGET: REASON", and returns number. The target's name comes from
// the user, escaped as every message's outside bytes are; a server's words come escaped already.
int FailBecause(int number, const char* reason) {
  size_t length = EscapeControls(Failure.Target, Failure.Text, sizeof Failure.Text - ReasonRoom);
  std::snprintf(Failure.Text + length, sizeof Failure.Text - length, ": %s", reason);
  return number;
}

// Notes the system's words for errno error and returns its DOS number in column.
int FailOnErrno(int error, DosErrorColumn column) {
  return FailBecause(DosErrorNumber(error, column), std::strerror(error));
}

// Notes the print server's words (or what became of the connection) for a failed CUPS job and
// returns number; 0 stays 0.
int FailOnCups(int number) { return number != 0 ? FailBecause(number, CupsFailureReason()) : 0; }

// Notes the target's name as the user wrote it: a command with its '|', a port without a target
// by the port's name.
void NameTarget(const PrinterTarget& target, const PortText& port) {
  if (target.Kind == PrinterTargetKind::None) {
    std::snprintf(Failure.Target, sizeof Failure.Target, "%.*s", port.Length,
                  reinterpret_cast<const char*>(port.Chars));
  } else {
    std::snprintf(Failure.Target, sizeof Failure.Target, "%s%s",
                  target.Kind == PrinterTargetKind::Command ? "|" : "", target.Text);
  }
}

// A file that the run reads and that must never be its printer, and why.
struct KeptFile {
  uint64_t Device;
  uint64_t Inode;
  const char* Reason;
};

// The files kept from printing: the form file, the list, and the list's standard input.
constexpr int KeptFileCapacity = 4;
KeptFile KeptFiles[KeptFileCapacity] = {};
int KeptFileCount = 0;

// Access denied with the reason kept for the report when the file info describes is one kept
// from printing; 0 when it may be printed to.
int RefuseKeptInfo(const struct stat& info) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const KeptFile& kept = KeptFiles[i];
    if (kept.Device != info.st_dev || kept.Inode != info.st_ino) continue;
    return FailBecause(DosErrorNumber(EACCES, PrinterDevice.Column), kept.Reason);
  }
  return 0;
}

// Closes the descriptor just opened for the target when it is a file kept from printing, and
// returns access denied with the reason kept for the report; 0 when it may be printed to.
int RefuseKeptFile(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return 0;
  int refused = RefuseKeptInfo(info);
  if (refused != 0) close(descriptor);
  return refused;
}

// True when the folder that would hold path does not exist.
bool FolderMissing(const char* path) {
  char folder[PATH_MAX];
  if (std::strchr(path, '/') == nullptr) return false;
  if (!FolderOf(path, folder)) return true;
  struct stat info {};
  return stat(folder, &info) != 0 || !S_ISDIR(info.st_mode);
}

// Removes the temporary file of a document that never reached its path. Async-signal-safe.
void RemoveTemporaryFile() { DropReplacedFile(PrinterDevice.Document); }

// Starts a document written anew at path: links are followed (a link stays a link), a file kept
// from printing is refused, and the document goes to a temporary file beside the file it
// replaces, removed however the program ends unless the close renames it into place.
int OpenDocumentFileTarget(const char* path) {
  PrinterDevice.Column = DosErrorColumn::File;
  ReplacedFile& document = PrinterDevice.Document;
  if (!ResolveReplacedFile(path, document)) return FailOnErrno(errno, DosErrorColumn::File);
  struct stat info {};
  if (stat(document.FinalPath, &info) == 0) {
    if (int refused = RefuseKeptInfo(info); refused != 0) return refused;
  }
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) cleanupRegistered = std::atexit(RemoveTemporaryFile) == 0;
  int descriptor = OpenReplacedFile(document);
  if (descriptor < 0) {
    int error = errno;
    if (error == ENOENT && FolderMissing(document.FinalPath))
      return FailBecause(DosPathNotFound, std::strerror(error));
    return FailOnErrno(error, DosErrorColumn::File);
  }
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Ends a document's file: flushed to the disk and renamed over its path; on a failure the path
// keeps what it held.
int FinishDocumentFile() {
  int descriptor = PrinterDevice.Descriptor;
  PrinterDevice.Descriptor = -1;
  if (FinishReplacedFile(PrinterDevice.Document, descriptor)) return 0;
  return FailOnErrno(errno, DosErrorColumn::File);
}

// Opens a regular file for appending, creating it when missing, and locks it for the job so that
// two jobs never mix; while another program holds it the job waits, and a break ends the wait. A
// file system without locks prints unlocked.
int OpenFileTarget(const char* path) {
  if (PrinterDevice.Format != nullptr) return OpenDocumentFileTarget(path);
  PrinterDevice.Column = DosErrorColumn::File;
  int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, CreatedFileMode);
  if (descriptor < 0) {
    int error = errno;
    if (error == ENOENT && FolderMissing(path))
      return FailBecause(DosPathNotFound, std::strerror(error));
    return FailOnErrno(error, DosErrorColumn::File);
  }
  // Before the lock: the form file is locked by the form itself.
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  PrinterDevice.Descriptor = descriptor;
  while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) HostCheckBreak();
  return 0;
}

// Whether an open terminal is the program's own: printing there would scroll the form away.
bool IsOwnTerminal(int descriptor) {
  pid_t session = -1;
  return isatty(descriptor) != 0 && ioctl(descriptor, TIOCGSID, &session) == 0 &&
         session == getsid(0);
}

// Closes the descriptor just opened for the target when it is the program's own terminal, and
// returns access denied with the reason kept for the report; 0 when it may be printed to.
int RefuseOwnTerminal(int descriptor) {
  if (!IsOwnTerminal(descriptor)) return 0;
  close(descriptor);
  return FailBecause(DosErrorNumber(EACCES, DosErrorColumn::Device),
                     "it is the program's own terminal");
}

// Opens a character device; a printer gets LP_ABORT so that paper-out and off-line come back as
// errors instead of endless retries in the driver. The program's own terminal is refused.
int OpenDeviceTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  PrinterDevice.Cancellable = true;
  int descriptor = -1;
  // A driver may wait in open; the printer watch's timer interrupts it to look for a break.
  while ((descriptor = open(target.Text, O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    HostCheckBreak();
  }
  if (descriptor < 0) return FailOnErrno(errno, DosErrorColumn::Device);
  if (int refused = RefuseOwnTerminal(descriptor); refused != 0) return refused;
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  // A driver that refuses the setting still prints; it only retries where it could fail.
  if (target.Driver != PrinterDriver::Other) (void)ioctl(descriptor, LPABORT, 1);
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Opens a FIFO without waiting for a reader (none: not ready), then makes its writes blocking.
int OpenFifoTarget(const char* path) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return FailOnErrno(errno, DosErrorColumn::Device);
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    int error = errno;
    close(descriptor);
    return FailOnErrno(error, DosErrorColumn::Device);
  }
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Starts a command under /bin/sh -c with its standard input the write end's pipe and its
// standard output and error discarded.
int StartCommandTarget(const char* command) {
  PrinterDevice.Column = DosErrorColumn::Device;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return FailOnErrno(errno, DosErrorColumn::Device);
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
    return FailOnErrno(error, DosErrorColumn::Device);
  }
  PrinterDevice.Descriptor = ends[1];
  PrinterDevice.Command = child;
  return 0;
}

// Job names a spooler shows for the print actions.
constexpr const char LabelsJobName[] = "Stikwell labels";

// The name of the next job; the labels unless the print action says otherwise.
const char* NextJobName = LabelsJobName;

// Creates the job on a CUPS queue or an IPP printer.
int OpenCupsTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  PrinterDevice.Cups = true;
  // The library's waits start again from the beginning on every interrupt: the printer watch's
  // ticks would keep its waits from ever ending.
  HostHoldInterrupts();
  return FailOnCups(OpenCupsJob(target.Text, NextJobName, PrinterDevice.Format));
}

// Connects to a network printer; a failure keeps the reason the connection gave.
int OpenSocketTarget(const PrinterTarget& target) {
  PrinterDevice.Column = DosErrorColumn::Device;
  PrinterDevice.Socket = true;
  PrinterDevice.Cancellable = true;
  int descriptor = -1;
  const char* reason = nullptr;
  int error = ConnectSocketTarget(target.Text, descriptor, reason);
  if (error != 0) return FailBecause(error, reason != nullptr ? reason : "no connection");
  PrinterDevice.Descriptor = descriptor;
  return 0;
}

// Prints to a copy of standard output, numbered as a file or as a device by what it is; the
// program's own terminal is refused as for a device.
int OpenOutputTarget(const PrinterTarget&) {
  int descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  struct stat info {};
  bool file = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  PrinterDevice.Column = file ? DosErrorColumn::File : DosErrorColumn::Device;
  if (descriptor < 0) return FailOnErrno(errno, PrinterDevice.Column);
  if (int refused = RefuseOwnTerminal(descriptor); refused != 0) return refused;
  if (int refused = RefuseKeptFile(descriptor); refused != 0) return refused;
  PrinterDevice.Descriptor = descriptor;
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
  { PrinterTargetKind::Output,    OpenOutputTarget },
};
// clang-format on

// Opens the target of port by its kind; a port without a target is a device that is not there.
int OpenTarget(int port, const PortText& name) {
  PrinterTarget target = FindPrinterTarget(port);
  NameTarget(target, name);
  for (const TargetOpener& opener : TargetOpeners) {
    if (opener.Kind == target.Kind) return opener.Open(target);
  }
  PrinterDevice.Column = DosErrorColumn::Device;
  return FailBecause(DosErrorNumber(ENODEV, DosErrorColumn::Device), "the port has no printer");
}

// Waits for the command to end, letting a break in while it runs; 0 when it exited with status 0.
int WaitForCommand(pid_t command) {
  int status = 0;
  while (waitpid(command, &status, 0) < 0) {
    if (errno != EINTR) return FailOnErrno(errno, DosErrorColumn::Device);
    HostCheckBreak();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  char reason[64];
  if (WIFEXITED(status)) {
    std::snprintf(reason, sizeof reason, "the command exited with status %d", WEXITSTATUS(status));
  } else {
    std::snprintf(reason, sizeof reason, "the command was ended by signal %d", WTERMSIG(status));
  }
  return FailBecause(DosDeviceWriteFault, reason);
}

// Writes count bytes to the open target whole: short writes and interrupts continue the same
// chunk. A break typed meanwhile is looked for after every part, so a job is watched for one as
// often as a chunk goes out, and at least every tick of the printer watch on a blocked write.
int WriteToTarget(const unsigned char* bytes, int count) {
  if (PrinterDevice.Cups) {
    int error = FailOnCups(WriteCupsJob(bytes, count));
    if (error == 0) HostCheckBreak();
    return error;
  }
  while (count > 0) {
    ssize_t written = write(PrinterDevice.Descriptor, bytes, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) {
      HostCheckBreak();
      continue;
    }
    if (written < 0) return FailOnErrno(errno, PrinterDevice.Column);
    if (written == 0) return FailOnErrno(EIO, PrinterDevice.Column);
    bytes += written;
    count -= static_cast<int>(written);
    HostCheckBreak();
  }
  return 0;
}

// Closes a target written through its descriptor, then waits for a command to end; 0 or the DOS
// number of the first failure.
int CloseDescriptorTarget() {
  int error = 0;
  // Linux releases the descriptor even when close reports EINTR; only real errors count.
  if (close(PrinterDevice.Descriptor) != 0 && errno != EINTR)
    error = FailOnErrno(errno, PrinterDevice.Column);
  if (PrinterDevice.Command > 0) {
    int commandError = WaitForCommand(PrinterDevice.Command);
    if (error == 0) error = commandError;
  }
  return error;
}

// Starts the device of a new job from nothing: no target, nothing held.
void ForgetDevice() {
  RemoveTemporaryFile();
  ResetPrinterBuffer();
  PrinterDevice = PrinterDeviceState{};
}

// The outcome of an operation that ended with DOS number error, with the failure's target and
// reason.
PrinterResult ResultOf(int error) {
  return {error, error != 0 && Failure.Text[0] != '\0' ? Failure.Text : nullptr};
}

// How long a break waits for room to send the cancel to a network printer, and how often it
// tries meanwhile, in milliseconds.
constexpr int CancelWithinMs = 500;
constexpr int CancelRetryMs = 5;

// The text that cancels the next job on a break, for the next open; null for none.
const char* NextCancelText = nullptr;

// The document format of the next job, for the next open; null for a raw stream.
const char* NextFormat = nullptr;

// The ending's flush: what the open device holds goes out before the program ends.
int FlushForEnding(const char*& reason) {
  PrinterResult flushed = FlushPrinterDevice();
  reason = flushed.Reason;
  return flushed.Number;
}

}  // namespace

int FindPrinterPort(const PortText& name) {
  for (int port = 1; port <= PrinterPortCount; ++port) {
    if (StringEquals(name, PortNames[port - 1])) return port;
  }
  return 0;
}

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

PrinterResult OpenPrinterDevice(const PortText& name) {
  RegisterEndingFlush(FlushForEnding);
  HostFlush();
  HostBeginPrinting();
  ForgetDevice();
  Failure = JobFailure{};
  PrinterDevice.Open = true;
  PrinterDevice.CancelText = NextCancelText;
  PrinterDevice.Format = NextFormat;
  int port = FindPrinterPort(name);
  int error = 0;
  if (port == 0) {
    NameTarget({PrinterTargetKind::None, PrinterDriver::Other, nullptr}, name);
    error = FailOnErrno(ENOENT, DosErrorColumn::Device);
  } else {
    error = OpenTarget(port, name);
  }
  NextJobName = LabelsJobName;
  NextCancelText = nullptr;
  NextFormat = nullptr;
  if (error != 0) PrinterDevice.Descriptor = -1;
  return ResultOf(error);
}

PrinterResult WritePrinterDevice(const unsigned char* bytes, int count) {
  return ResultOf(GatherPrinterBytes(bytes, count, WriteToTarget));
}

PrinterResult FlushPrinterDevice() {
  if (!PrinterDevice.Open) return {0, nullptr};
  return ResultOf(FlushPrinterBuffer(WriteToTarget));
}

PrinterResult ClosePrinterDevice() {
  // A failure to write out what is held is the job's write fault; the device stays open for it.
  PrinterResult flushed = FlushPrinterDevice();
  if (flushed.Number != 0) return flushed;
  int error = 0;
  if (PrinterDevice.Cups) {
    error = FailOnCups(CloseCupsJob());
  } else if (PrinterDevice.Document.TemporaryPath[0] != '\0') {
    error = FinishDocumentFile();
  } else {
    error = CloseDescriptorTarget();
  }
  PrinterResult closed = ResultOf(error);
  ForgetDevice();
  HostEndPrinting();
  return closed;
}

void KeepFileFromPrinting(uint64_t device, uint64_t inode, const char* reason) {
  for (int i = 0; i < KeptFileCount; ++i) {
    const bool sameFile = KeptFiles[i].Device == device && KeptFiles[i].Inode == inode;
    if (KeptFiles[i].Reason != reason && !sameFile) continue;
    KeptFiles[i] = {device, inode, reason};
    return;
  }
  if (KeptFileCount < KeptFileCapacity) KeptFiles[KeptFileCount++] = {device, inode, reason};
}

void NamePrinterJob(const char* name) { NextJobName = name; }

void SetPrinterCancelText(const char* text) { NextCancelText = text; }

void SetPrinterDocumentFormat(const char* format) { NextFormat = format; }

void SendPrinterCancel() {
  RemoveTemporaryFile();
  const PrinterDeviceState& device = PrinterDevice;
  if (!device.Open || !device.Cancellable || device.Descriptor < 0 || device.CancelText == nullptr)
    return;
  const size_t length = std::strlen(device.CancelText);
  if (device.Socket) {
    // The socket may be full of what a slow printer has not read yet: the cancel goes in as soon
    // as it has room, within a short wait.
    for (int waited = 0; waited <= CancelWithinMs; waited += CancelRetryMs) {
      ssize_t sent =
          send(device.Descriptor, device.CancelText, length, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent >= 0 || (errno != EAGAIN && errno != EINTR)) break;
      poll(nullptr, 0, CancelRetryMs);
    }
  } else {
    int flags = fcntl(device.Descriptor, F_GETFL);
    if (flags >= 0) fcntl(device.Descriptor, F_SETFL, flags | O_NONBLOCK);
    ssize_t sent = write(device.Descriptor, device.CancelText, length);
    (void)sent;
  }
  PrinterDevice.CancelText = nullptr;
}
