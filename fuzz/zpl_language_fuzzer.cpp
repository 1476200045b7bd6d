// Any bytes as the lines of label rows, through the ZPL writer and back through the tests' strict
// reader: the stream must always read (no caret, tilde or control byte in field data, every
// escape whole), and every printable ASCII line must come back as it was, blanks at its end aside.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "labels/label_language.h"
#include "support/zpl_reader.h"

namespace {

void Capture(void* context, const unsigned char* bytes, int count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes),
                                             static_cast<size_t>(count));
}

// The line as it should come back when it is printable ASCII: its blanks at the end dropped.
bool ExpectedText(const LabelLine& line, std::string& text) {
  text.assign(reinterpret_cast<const char*>(line.Chars), line.Length);
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // a row has at least one position
  PortLanguageSettings settings;
  ChooseStock("50x25mm", settings.Paper);
  std::string stream;
  LabelJob job{&settings, {Capture, &stream}};
  const LabelLanguage* zpl = FindLabelLanguage("zpl");
  zpl->BeginJob(job);
  LabelText labels[3];
  LabelRow row;
  size_t at = 0;
  std::string expected[3][5];
  bool checked[3][5] = {};
  for (int position = 0; position < 3 && at < size; ++position) {
    for (LabelLine& line : labels[position].Line) {
      const size_t length = at < size ? data[at++] % 35 : 0;
      for (size_t i = 0; i < length && at < size; ++i) AppendChar(line, data[at++]);
    }
    for (int n = 0; n < 5; ++n)
      checked[position][n] = ExpectedText(labels[position].Line[n], expected[position][n]);
    row.Labels[row.Positions++] = &labels[position];
  }
  zpl->PutLabelRow(job, row);
  zpl->EndJob(job);
  ZplReading reading = ReadZpl(stream);
  if (!reading.Error.empty() || reading.Formats.size() != 1) std::abort();
  // The fields in order, each non-blank line of each position once.
  size_t field = 0;
  for (int position = 0; position < row.Positions; ++position) {
    for (int n = 0; n < 5; ++n) {
      const LabelLine& line = labels[position].Line[n];
      std::string all(reinterpret_cast<const char*>(line.Chars), line.Length);
      if (all.find_last_not_of(' ') == std::string::npos) continue;
      if (field >= reading.Formats[0].Fields.size()) std::abort();
      if (checked[position][n] && reading.Formats[0].Fields[field].Text != expected[position][n])
        std::abort();
      ++field;
    }
  }
  if (field != reading.Formats[0].Fields.size()) std::abort();
  return 0;
}
