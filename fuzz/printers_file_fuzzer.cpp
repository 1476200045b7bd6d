// Any bytes as the text of a printers file: a file that is read gives at most one entry for each
// of LPT1..LPT3, each with a target of a few printable bytes that its kind's name check accepts,
// a language, and a stock that language prints on; a file that is refused gives no entry and
// names the file and a line, with status 65.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/printers_file.h"
#include "labels/label_language.h"
#include "transport/printer_port_setup.h"

namespace {

constexpr char Path[] = "fuzz.toml";

// Whether an entry is one the ports can be given.
bool IsSoundEntry(const PrinterPortEntry& entry) {
  if (entry.Port < 1 || entry.Port > 3 || entry.Language == nullptr) return false;
  if (entry.Target.empty() || entry.Target.size() >= static_cast<size_t>(ConfiguredTargetSize))
    return false;
  for (const char c : entry.Target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return CheckTargetName(entry.Target.c_str()) == nullptr &&
         entry.Language->TakesStock(entry.Settings.Paper.Kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PrintersFileRead read = ParsePrintersText(Path, text);
  if (read.Error.Failed()) {
    if (read.Error.Status != 65 || read.Error.Reasons.size() != 1 || !read.Ports.empty())
      std::abort();
    const std::string& reason = read.Error.Reasons[0];
    const std::string prefix = std::string(Path) + ":";
    if (reason.rfind(prefix, 0) != 0 || reason.size() <= prefix.size()) std::abort();
    if (reason[prefix.size()] < '1' || reason[prefix.size()] > '9') std::abort();
    return 0;
  }
  bool seen[3] = {};
  for (const PrinterPortEntry& entry : read.Ports) {
    if (!IsSoundEntry(entry) || seen[entry.Port - 1]) std::abort();
    seen[entry.Port - 1] = true;
  }
  return 0;
}
