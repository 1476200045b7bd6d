// Printer ports on Linux: the target of each port, named by its form or found at its path, and the
// status byte the BIOS would report, asked of the row of the target's kind.

#include "transport/core/printer_ports.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/module_loader.h"
#include "base/utf8.h"
#include "transport/bios_printer.h"
#include "transport/core/printer_media_check.h"
#include "transport/core/target_kind.h"
#include "transport/printer_device.h"

namespace {

// Environment variables naming the targets of LPT1..LPT3.
constexpr const char* PortVariables[PrinterPortCount] = {"STIKWELL_LPT1", "STIKWELL_LPT2",
                                                         "STIKWELL_LPT3"};

// Device nodes used when the variable is not set.
constexpr const char* DefaultDevices[PrinterPortCount] = {"/dev/lp0", "/dev/lp1", "/dev/lp2"};

// Character device majors of the Linux printer drivers (Documentation/admin-guide/devices.txt).
constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

// "TARGET: TEXT" of what the last status query found wrong with the setup of its target.
char SetupProblem[4 * PATH_MAX + 64] = {};

// Its kind.
PrinterSetupKind SetupKind = PrinterSetupKind::Config;

// "TARGET: REASON" of why the last status query found its printer not ready or out of paper.
char StatusReason[4 * PATH_MAX + 64] = {};

// The words of a status byte that is not ready, by the first of its bits that says so, for a
// target that told no reason of its own.
struct StatusWords {
  uint8_t Mask;
  uint8_t Value;  // the masked bits that give these words
  const char* Words;
};

// clang-format off
constexpr StatusWords StatusByteWords[] = {
  // bits                    when              words
  { PrinterIoError,          PrinterIoError,   "the printer cannot be asked or reports an error" },
  { PrinterSelected,         0,                "the printer is off line" },
  { PrinterNotBusy,          0,                "the printer is busy or not ready" },
  { PrinterOutOfPaperBit,    PrinterOutOfPaperBit, "the printer reports paper out" },
};
// clang-format on

// Whether a status byte says ready with paper: not busy, selected, no error, paper in.
bool SaysReadyWithPaper(uint8_t status) {
  return (status & (PrinterNotBusy | PrinterSelected | PrinterIoError | PrinterOutOfPaperBit)) ==
         (PrinterNotBusy | PrinterSelected);
}

// Writes "TARGET: TEXT" into a kept text of size bytes, the target escaped.
void KeepTargetText(char* kept, size_t size, const char* target, const char* text) {
  size_t length = EscapeControls(target, kept, size - 64);
  std::snprintf(kept + length, size - length, ": %s", text);
}

// The driver of a character device node from its device number.
PrinterDriver DriverOf(dev_t device) {
  if (major(device) == ParallelPrinterMajor) return PrinterDriver::Parallel;
  if (major(device) == UsbPrinterMajor) return PrinterDriver::Usb;
  return PrinterDriver::Other;
}

// The path of each port's target when it was last seen holding a device node or a FIFO, else
// empty. A printer node that has gone since is a device that went away: opening it must fail,
// not create a regular file in its place and print into that.
char SeenNodePaths[PrinterPortCount][PATH_MAX] = {};

// Notes whether a device node or a FIFO stands at the path of port's target.
void NoteNode(int port, const char* path, bool isNode) {
  char* seen = SeenNodePaths[port - 1];
  const size_t length = std::strlen(path);
  if (!isNode || length >= PATH_MAX) {
    seen[0] = '\0';
    return;
  }
  std::memcpy(seen, path, length + 1);
}

// Device nodes live on the file system mounted here; a missing path on it is a printer that is
// not plugged in or switched on, never a regular file to create. Other file systems below it,
// such as /dev/shm, hold files as usual.
constexpr const char DeviceFolder[] = "/dev";

// Whether a file created at path would land on the device file system: the nearest folder of
// the resolved path that exists is on the file system mounted at /dev (when /dev is a mount).
bool CreatedOnDeviceFileSystem(const char* path) {
  struct stat devices {};
  struct stat root {};
  if (stat(DeviceFolder, &devices) != 0 || stat("/", &root) != 0) return false;
  if (devices.st_dev == root.st_dev) return false;
  char folder[PATH_MAX];
  if (!FollowLinks(path, folder)) return false;
  for (;;) {
    char* slash = std::strrchr(folder, '/');
    const char* nearest = slash == nullptr ? "." : slash == folder ? "/" : folder;
    if (slash != nullptr) *slash = '\0';
    struct stat info {};
    if (stat(nearest, &info) == 0) return info.st_dev == devices.st_dev;
    if (slash == nullptr || slash == folder) return false;
  }
}

// The target a path names, judged by what stands at the path now.
PrinterTarget PathTarget(int port, const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) {
    bool missing = errno == ENOENT;
    bool nodeGone = missing && std::strcmp(SeenNodePaths[port - 1], path) == 0;
    if (nodeGone || (missing && CreatedOnDeviceFileSystem(path)))
      return {PrinterTargetKind::Device, PrinterDriver::Other, path};
    return {PrinterTargetKind::File, PrinterDriver::Other, path};
  }
  NoteNode(port, path, S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
  if (S_ISCHR(info.st_mode)) return {PrinterTargetKind::Device, DriverOf(info.st_rdev), path};
  if (S_ISFIFO(info.st_mode)) return {PrinterTargetKind::Fifo, PrinterDriver::Other, path};
  return {PrinterTargetKind::File, PrinterDriver::Other, path};
}

// The targets a printers file gave the ports, and how their printers are asked.
struct ConfiguredPort {
  char Target[ConfiguredTargetSize] = {};
  const PrinterStatusQuery* Query = nullptr;
};

ConfiguredPort ConfiguredPorts[PrinterPortCount];

// The value that names port's target: the variable, else the configured target; null for none.
const char* PortValue(int port) {
  if (PortSetByEnvironment(port)) return std::getenv(PortVariables[port - 1]);
  const char* configured = ConfiguredPorts[port - 1].Target;
  return configured[0] != '\0' ? configured : nullptr;
}

// True when path is a character device node.
bool IsDeviceNode(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

bool ConfigurePrinterPort(int port, const char* target, const PrinterStatusQuery* query) {
  if (port < 1 || port > PrinterPortCount) return false;
  ConfiguredPort& configured = ConfiguredPorts[port - 1];
  const size_t length = std::strlen(target);
  if (length >= sizeof configured.Target) return false;
  std::memcpy(configured.Target, target, length + 1);
  configured.Query = query;
  return true;
}

bool PortSetByEnvironment(int port) {
  if (port < 1 || port > PrinterPortCount) return false;
  const char* value = std::getenv(PortVariables[port - 1]);
  return value != nullptr && value[0] != '\0';
}

PrinterTarget FindPrinterTarget(int port) {
  if (port < 1 || port > PrinterPortCount)
    return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
  const char* value = PortValue(port);
  PrinterTarget named = RecogniseTargetName(value);
  if (named.Kind != PrinterTargetKind::None) return named;
  if (value != nullptr && value[0] != '\0') return PathTarget(port, value);
  if (IsDeviceNode(DefaultDevices[port - 1])) return PathTarget(port, DefaultDevices[port - 1]);
  return {PrinterTargetKind::None, PrinterDriver::Other, nullptr};
}

uint8_t ReadPortStatus(int port) {
  PrinterTarget target = FindPrinterTarget(port);
  SetupProblem[0] = '\0';
  StatusReason[0] = '\0';
  SetupKind = PrinterSetupKind::Config;
  const TargetKind* kind = FindTargetKind(target.Kind);
  if (kind == nullptr) return 0;
  const PrinterStatusQuery* query =
      PortSetByEnvironment(port) ? nullptr : ConfiguredPorts[port - 1].Query;
  BeginMediaCheck(PortSetByEnvironment(port) ? 0 : port);
  const uint8_t status = kind->Status(target, query);
  if (SaysReadyWithPaper(status)) {
    StatusReason[0] = '\0';
    return status;
  }
  for (const StatusWords& row : StatusByteWords) {
    if ((status & row.Mask) != row.Value) continue;
    char named[PATH_MAX + 8];
    std::snprintf(named, sizeof named, "%s%s", kind->Mark, target.Text);
    NoteStatusReason(named, row.Words);
    break;
  }
  return status;
}

void NoteStatusReason(const char* target, const char* reason) {
  if (reason == nullptr || target == nullptr || StatusReason[0] != '\0') return;
  KeepTargetText(StatusReason, sizeof StatusReason, target, reason);
}

const char* PrinterStatusReason() { return StatusReason[0] != '\0' ? StatusReason : nullptr; }

void NoteSetupProblem(const char* target, const char* problem, PrinterSetupKind kind) {
  if (problem == nullptr || target == nullptr) return;
  SetupKind = kind;
  // The target's name is the user's, escaped as every message's outside bytes are.
  KeepTargetText(SetupProblem, sizeof SetupProblem, target, problem);
}

const char* PrinterSetupProblem() { return SetupProblem[0] != '\0' ? SetupProblem : nullptr; }

PrinterSetupKind PrinterSetupProblemKind() { return SetupKind; }
