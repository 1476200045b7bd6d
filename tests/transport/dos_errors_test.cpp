// The errno table of the fatal report, row by row, in both columns.

#include "transport/core/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(DosErrors, EveryErrnoHasItsNumberInBothColumns) {
  struct Row {
    int Errno;
    int File;
    int Device;
  };
  // clang-format off
  const Row rows[] = {
    // errno          regular file  device, FIFO or command
    { ENOENT,         2,            2   },
    { ENOTDIR,        3,            3   },
    { ENAMETOOLONG,   3,            3   },
    { EMFILE,         4,            4   },
    { ENFILE,         4,            4   },
    { EACCES,         5,            5   },
    { EPERM,          5,            5   },
    { EISDIR,         5,            5   },
    { EROFS,          5,            5   },
    { ETXTBSY,        5,            5   },
    { EBUSY,          5,            152 },
    { ENXIO,          152,          152 },
    { ENODEV,         152,          152 },
    { ETIMEDOUT,      152,          152 },
    { EAGAIN,         152,          152 },
    { ENOSPC,         101,          159 },
    { EDQUOT,         101,          159 },
    { EFBIG,          101,          159 },
    { EIO,            101,          160 },
    { EPIPE,          101,          160 },
    { ECONNRESET,     101,          160 },  // a network printer dropped the connection
    { ECONNREFUSED,   152,          152 },  // a network printer takes no connection
    { EHOSTUNREACH,   152,          152 },
    { ENETUNREACH,    152,          152 },
    { EHOSTDOWN,      152,          152 },
    { EINVAL,         101,          162 },  // anything else
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::strerror(row.Errno));
    EXPECT_EQ(DosErrorNumber(row.Errno, DosErrorColumn::File), row.File);
    EXPECT_EQ(DosErrorNumber(row.Errno, DosErrorColumn::Device), row.Device);
  }
}

}  // namespace
