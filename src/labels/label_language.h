#pragma once
// Printer languages: each turns label rows into the bytes its printer understands, through a small
// table row of procedures chosen by the language's name. The label sheet and the test label hand
// every language the same rows.

#include "labels/label_row.h"
#include "labels/stock_table.h"
#include "transport/printer_port_setup.h"

// Where a language's bytes go: send hands them to the printer and ends the program on a failure;
// fail ends it with the printer's write fault and reason, for a job the language cannot make.
struct LabelSink {
  void (*Send)(void* context, const unsigned char* bytes, int count);
  void* Context;
  void (*Fail)(void* context, const char* reason) = nullptr;
};

// Longest font family name a port may give.
inline constexpr int FontNameSize = 64;

// What a port says about its printer beyond the target: the stock and how to print on it.
struct PortLanguageSettings {
  Stock Paper;                            // the loaded stock
  int Dpi = 203;                          // zpl: the print head's dots per inch
  double GapMm = 2;                       // mm between labels across a roll
  double OffsetRightMm = 0;               // where the printer puts the label's left edge, shifted
  double OffsetDownMm = 0;                // where the printer puts the label's top edge, shifted
  bool Cp437 = false;                     // text: characters outside ASCII go out as cp437 bytes
  char Font[FontNameSize] = "monospace";  // pdf: the fixed-pitch font family
};

// One print job in a language: the port's settings and where its bytes go.
struct LabelJob {
  const PortLanguageSettings* Settings;
  LabelSink Sink;
};

// A printer language: its name in a printers file and its procedures.
struct LabelLanguage {
  const char* Name;
  void (*BeginJob)(const LabelJob& job);
  void (*PutLabelRow)(const LabelJob& job, const LabelRow& row);
  void (*EndJob)(const LabelJob& job);
  const char* CancelText;                // sent on a break to a socket or device printer, or null
  bool (*TakesStock)(StockKind kind);    // whether the language prints on stock of that kind
  const char* DocumentFormat = nullptr;  // the MIME type of a whole document; null: a raw stream
  const PrinterStatusQuery* StatusQuery = nullptr;  // how a printer that answers is asked
};

// The language named name; null when there is none of that name.
const LabelLanguage* FindLabelLanguage(const char* name);

// The text language, today's bytes, for every port a printers file does not configure.
const LabelLanguage& TextLanguage();
