// Any bytes as the lines of label rows, through the TSPL writer and back through the tests' strict
// reader: the stream must always read (no bare quote, no escape but \["], no control byte in
// content), and every line must come back as its printed bytes, blanks at its end aside.

#include "line_language_round_trip.h"
#include "support/tspl_reader.h"

namespace {

// The texts of the stream's images, each image's as often as its PRINT prints it.
bool ReadTsplTexts(const std::string& stream, std::vector<std::string>& read) {
  const TsplReading reading = ReadTspl(stream);
  if (!reading.Error.empty() || reading.Images.empty()) return false;
  for (const TsplImage& image : reading.Images) {
    for (long long copy = 0; copy < image.Copies; ++copy) {
      for (const TsplText& text : image.Texts) read.push_back(text.Text);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return RoundTripLineLanguage("tspl", ReadTsplTexts, data, size);
}
