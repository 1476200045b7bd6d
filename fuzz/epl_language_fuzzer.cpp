// Any bytes as the lines of label rows, through the EPL2 writer and back through the tests' strict
// reader: the stream must always read (no bare quote, a backslash only before a quote or a
// backslash, no control byte in data), and every line must come back as its printed bytes, blanks
// at its end aside.

#include "line_language_round_trip.h"
#include "support/epl_reader.h"

namespace {

// The texts of the stream's forms, each form's as often as its P prints it.
bool ReadEplTexts(const std::string& stream, std::vector<std::string>& read) {
  const EplReading reading = ReadEpl(stream);
  if (!reading.Error.empty() || reading.Forms.empty()) return false;
  for (const EplForm& form : reading.Forms) {
    for (long long copy = 0; copy < form.Copies; ++copy) {
      for (const EplText& text : form.Texts) read.push_back(text.Text);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RoundTripLineLanguage("epl", ReadEplTexts, data, size);
}
