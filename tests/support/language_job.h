#pragma once
// A print job in one printer language for the tests of its writer: the port's settings on a named
// stock, the rows put through the language, and the bytes it sent read back by the language's
// strict reader of the tests, which must read them without a fault.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "labels/label_language.h"

// Appends the bytes to the std::string context.
inline void CaptureLanguageBytes(void* context, const unsigned char* bytes, int count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes),
                                             static_cast<size_t>(count));
}

// A label of the given lines, line 1 first; the lines not given are blank.
inline LabelText MakeLabel(std::initializer_list<const char*> lines) {
  LabelText label;
  int n = 0;
  for (const char* line : lines) AssignText(label.Line[n++], line);
  return label;
}

// A job in the language named Name on the stock named stock at dpi with the given gap and
// offset, begun at once; End reads its bytes with Read.
template <const char* Name, typename Reading, Reading (*Read)(const std::string& stream)>
struct LanguageJob {
  std::string Bytes;
  PortLanguageSettings Settings;
  LabelJob Job{&Settings, {CaptureLanguageBytes, &Bytes}};
  const LabelLanguage* Language;

  explicit LanguageJob(const char* stock, int dpi = 203, double gap = 2, double right = 0,
                       double down = 0)
      : Language(FindLabelLanguage(Name)) {
    EXPECT_TRUE(ChooseStock(stock, Settings.Paper)) << stock;
    Settings.Dpi = dpi;
    Settings.GapMm = gap;
    Settings.OffsetRightMm = right;
    Settings.OffsetDownMm = down;
    Language->BeginJob(Job);
  }
  LanguageJob(const LanguageJob&) = delete;
  LanguageJob& operator=(const LanguageJob&) = delete;

  // One row of the labels given, a null one a blank position; the test label when test.
  void Put(std::initializer_list<const LabelText*> labels, bool test = false) {
    LabelRow row;
    for (const LabelText* label : labels) row.Labels[row.Positions++] = label;
    row.Test = test;
    Language->PutLabelRow(Job, row);
  }
  // Ends the job and reads what it sent.
  Reading End() {
    Language->EndJob(Job);
    Reading reading = Read(Bytes);
    EXPECT_EQ(reading.Error, "") << Bytes;
    return reading;
  }
};
