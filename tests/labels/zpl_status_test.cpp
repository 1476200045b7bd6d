// The ~HS answer read as a whole: every combination of the four flags that stop printing gives the
// status byte of the printer check, not ready before out of paper.

#include "labels/zpl_status.h"

#include <gtest/gtest.h>

#include <string>

#include "support/socket_server.h"

namespace {

// The flags of an answer, '1' set, and the status byte the printer check reads from it.
struct FlagCase {
  char PaperOut, Paused, HeadOpen, RibbonOut;
  uint8_t Status;
};

constexpr uint8_t Ready = 0x90;
constexpr uint8_t NoPaper = 0xB0;
constexpr uint8_t NotReady = 0x10;

// clang-format off
constexpr FlagCase FlagCases[] = {
  // paper  paused  head   ribbon  status
  { '0',    '0',    '0',   '0',    Ready    },
  { '1',    '0',    '0',   '0',    NoPaper  },
  { '0',    '1',    '0',   '0',    NotReady },
  { '1',    '1',    '0',   '0',    NotReady },  // a paused printer out of paper is not ready
  { '0',    '0',    '1',   '0',    NotReady },
  { '1',    '0',    '1',   '0',    NotReady },
  { '0',    '1',    '1',   '0',    NotReady },
  { '1',    '1',    '1',   '0',    NotReady },
  { '0',    '0',    '0',   '1',    NotReady },
  { '1',    '0',    '0',   '1',    NotReady },
  { '0',    '1',    '0',   '1',    NotReady },
  { '1',    '1',    '0',   '1',    NotReady },
  { '0',    '0',    '1',   '1',    NotReady },
  { '1',    '0',    '1',   '1',    NotReady },
  { '0',    '1',    '1',   '1',    NotReady },
  { '1',    '1',    '1',   '1',    NotReady },
};
// clang-format on

TEST(ZplStatusByteTest, TheFlagsAreReadAsAWhole) {
  for (const FlagCase& row : FlagCases) {
    const std::string answer =
        ZplStatusAnswer(row.PaperOut, row.Paused, row.HeadOpen, row.RibbonOut);
    SCOPED_TRACE(std::string("paper ") + row.PaperOut + " paused " + row.Paused + " head " +
                 row.HeadOpen + " ribbon " + row.RibbonOut);
    bool complete = false;
    EXPECT_EQ(ZplStatusByte(answer.data(), static_cast<int>(answer.size()), complete), row.Status);
    EXPECT_TRUE(complete);
  }
}

}  // namespace
