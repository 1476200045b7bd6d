// Any bytes as the text of a form file, read over the defaults: a file that is read gives a form
// by the form's own rules (five lines of at most 34 printable ASCII characters, 1 to 9 labels
// across from a start of 1 to 9 that leaves room for them, 1 to 99999 rows, a port LPT1..LPT3),
// and that form, written in the program's layout, reads back as the same form and writes the
// same text again; a file that is refused names the file and a line, with status 65.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/form_file.h"
#include "files/form_values.h"

namespace {

constexpr char Path[] = "fuzz.toml";

// Whether form holds only what the form's entries accept.
bool KeepsTheFormsRules(const LabelFormRecord& form) {
  for (int n = 1; n <= MessageLineCount; ++n) {
    const std::string_view line = MessageLineText(form, n);
    if (line.size() > 34) return false;
    for (const char c : line) {
      if (c < 0x20 || c > 0x7E) return false;
    }
  }
  const std::string_view port = PortName(form);
  return form.ColumnCount >= 1 && form.ColumnCount <= 9 && form.StartColumn >= 1 &&
         form.StartColumn <= 9 && form.StartColumn + form.ColumnCount <= 10 && form.RowCount >= 1 &&
         form.RowCount <= 99999 && (port == "LPT1" || port == "LPT2" || port == "LPT3") &&
         form.PrinterIndex == port[3] - '1';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SetFormDefaults();
  LabelFormRecord form = LabelForm;
  const Outcome read = ParseFormText(Path, text, form);
  if (read.Failed()) {
    if (read.Status != 65 || read.Reasons.size() != 1) std::abort();
    const std::string& reason = read.Reasons[0];
    const std::string prefix = std::string(Path) + ":";
    if (reason.rfind(prefix, 0) != 0 || reason.size() <= prefix.size()) std::abort();
    if (reason[prefix.size()] < '1' || reason[prefix.size()] > '9') std::abort();
    return 0;
  }
  if (!KeepsTheFormsRules(form)) std::abort();
  const std::string written = FormatFormFile(form);
  SetFormDefaults();
  LabelFormRecord again = LabelForm;
  if (ParseFormText(Path, written, again).Failed()) std::abort();
  if (!SameFormValues(form, again) || FormatFormFile(again) != written) std::abort();
  return 0;
}
