// The prefixes of CUPS and IPP targets, shared by the program and the CUPS module.

#include "transport/core/cups_names.h"

#include <strings.h>

#include <cstring>

#include "transport/core/cups_target.h"

namespace {

// clang-format off
constexpr CupsPrefix CupsPrefixes[] = {
  // prefix      a queue of the CUPS server
  { "cups:",     true  },
  { "ipp://",    false },
  { "ipps://",   false },
};
// clang-format on

}  // namespace

const CupsPrefix* FindCupsPrefix(const char* value) {
  for (const CupsPrefix& prefix : CupsPrefixes) {
    if (strncasecmp(value, prefix.Text, std::strlen(prefix.Text)) == 0) return &prefix;
  }
  return nullptr;
}

bool IsCupsTargetName(const char* value) {
  return value != nullptr && FindCupsPrefix(value) != nullptr;
}
