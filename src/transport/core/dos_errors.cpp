// The one table that turns the host's errno into the DOS error numbers of the fatal report.

#include "transport/core/dos_errors.h"

#include <cerrno>
#include <cstdint>

namespace {

// One errno and its DOS numbers. Devices use the critical-error numbers, 150 plus the DOS
// critical-error code: 152 drive not ready, 159 printer out of paper, 160 write fault.
struct ErrnoRow {
  int Errno;
  uint8_t File;
  uint8_t Device;
};

// clang-format off
constexpr ErrnoRow ErrnoRows[] = {
  // errno          regular file  device, FIFO, command
  { ENOENT,         2,            2   },  // file not found (a missing folder is told apart by the caller)
  { ENOTDIR,        3,            3   },  // path not found
  { ENAMETOOLONG,   3,            3   },
  { EMFILE,         4,            4   },  // too many open files
  { ENFILE,         4,            4   },
  { EACCES,         5,            5   },  // access denied
  { EPERM,          5,            5   },
  { EISDIR,         5,            5   },
  { EROFS,          5,            5   },
  { ETXTBSY,        5,            5   },
  { EBUSY,          5,            152 },  // drive not ready
  { ENXIO,          152,          152 },
  { ENODEV,         152,          152 },
  { ETIMEDOUT,      152,          152 },
  { EAGAIN,         152,          152 },
  { ENOSPC,         101,          159 },  // disk write error / printer out of paper
  { EDQUOT,         101,          159 },
  { EFBIG,          101,          159 },  // a file size limit reached
  { EIO,            101,          160 },  // disk write error / device write fault
  { EPIPE,          101,          160 },
  { ECONNRESET,     101,          160 },  // a network printer dropped the connection
  { ECONNREFUSED,   152,          152 },  // a network printer that takes no connection
  { EHOSTUNREACH,   152,          152 },
  { ENETUNREACH,    152,          152 },
  { EHOSTDOWN,      152,          152 },
};
// clang-format on

// Anything the table does not name: disk write error, or hardware failure of a device.
constexpr int OtherFileError = 101;
constexpr int OtherDeviceError = 162;

}  // namespace

int DosErrorNumber(int error, DosErrorColumn column) {
  for (const ErrnoRow& row : ErrnoRows) {
    if (row.Errno == error) return column == DosErrorColumn::File ? row.File : row.Device;
  }
  return column == DosErrorColumn::File ? OtherFileError : OtherDeviceError;
}
