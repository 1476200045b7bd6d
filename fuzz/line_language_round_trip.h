#pragma once
// The body of the fuzzers of the code page 437 label languages (epl, tspl): any bytes as the lines
// of label rows, through the language's writer and back through the tests' strict reader. The
// stream must always read, and every line must come back as its printed bytes, blanks at its end
// aside. Each fuzzer gives its language's name and how its reading yields the texts.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "labels/label_language.h"

// Appends to read the texts of stream in order, each as often as its form prints; false when the
// stream does not read or holds no form.
using ReadLanguageTexts = bool (*)(const std::string& stream, std::vector<std::string>& read);

inline void CaptureStream(void* context, const unsigned char* bytes, int count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes),
                                             static_cast<size_t>(count));
}

// The text the printer is given for line: its bytes up to its last non-blank, a control byte as
// a blank, and in a UTF-8 line a byte above 7Fh as '?'.
inline std::string PrintedText(const LabelLine& line, bool utf8) {
  std::string text(reinterpret_cast<const char*>(line.Chars), line.Length);
  text.erase(text.find_last_not_of(' ') + 1);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
    if (utf8 && byte > 0x7F) c = '?';
  }
  return text;
}

// The fuzzer's run over data in language, its stream read back by readTexts.
inline int RoundTripLineLanguage(const char* language, ReadLanguageTexts readTexts,
                                 const uint8_t* data, size_t size) {
  if (size < 2) return 0;  // the setup byte and a row of at least one position
  PortLanguageSettings settings;
  ChooseStock(data[0] & 1 ? "50x25mm" : "zebra-4x2", settings.Paper);
  settings.Dpi = data[0] & 2 ? 300 : 203;
  settings.OffsetRightMm = data[0] & 4 ? -1.5 : 0.5;
  const bool utf8 = (data[0] & 8) != 0;
  std::string stream;
  LabelJob job{&settings, {CaptureStream, &stream}};
  const LabelLanguage* writer = FindLabelLanguage(language);
  writer->BeginJob(job);
  LabelText labels[3];
  LabelRow row;
  size_t at = 1;
  for (int position = 0; position < 3 && at < size; ++position) {
    labels[position].Utf8 = utf8;
    for (LabelLine& line : labels[position].Line) {
      const size_t length = at < size ? data[at++] % 35 : 0;
      for (size_t i = 0; i < length && at < size; ++i) AppendChar(line, data[at++]);
    }
    row.Labels[row.Positions++] = &labels[position];
  }
  writer->PutLabelRow(job, row);
  writer->EndJob(job);
  std::vector<std::string> read;
  if (!readTexts(stream, read)) std::abort();
  // The texts in order, each non-blank line of each position once, form after form, a form
  // of copies read as often as it prints (the parts of a row wider than the roll may repeat).
  std::vector<std::string> expected;
  for (int position = 0; position < row.Positions; ++position) {
    for (const LabelLine& line : labels[position].Line) {
      std::string text = PrintedText(line, utf8);
      if (!text.empty()) expected.push_back(text);
    }
  }
  if (read != expected) std::abort();
  return 0;
}
