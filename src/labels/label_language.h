#pragma once
// Printer languages: each turns label rows into the bytes its printer understands, through a small
// table row of procedures chosen by the language's name. The label sheet and the test label hand
// every language the same rows. A row holds everything about its language: the printers-file keys
// it takes, the stock it prints on, its status query and cancel, its characters, its document
// format and how the preview draws it; nothing outside the rows names a language.

#include "labels/label_row.h"
#include "labels/stock_table.h"
#include "transport/printer_media.h"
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
  int Dpi = 203;                          // the print head's dots per inch
  double GapMm = 2;                       // mm between labels across a roll
  double OffsetRightMm = 0;               // where the printer puts the label's left edge, shifted
  double OffsetDownMm = 0;                // where the printer puts the label's top edge, shifted
  bool Cp437 = false;                     // text: characters outside ASCII go out as cp437 bytes
  char Font[FontNameSize] = "monospace";  // pdf: the fixed-pitch font family
};

// One print job in a language: the port's settings, where its bytes go, and the media its
// destination gave for the stock at the printer check (nothing Named for most targets).
struct LabelJob {
  const PortLanguageSettings* Settings;
  LabelSink Sink;
  const PrinterMedia* Media = nullptr;
};

// The printers-file keys a language takes besides target, language and stock, and its defaults.
struct LanguageKeys {
  bool Gap = false;           // gap: mm between labels across a roll
  bool Dpi = false;           // dpi: one of Dpis
  bool Offset = false;        // offset: [right, down] in mm
  bool Charset = false;       // charset: ascii or cp437
  bool Font = false;          // font: a fixed-pitch fontconfig family
  const int* Dpis = nullptr;  // the resolutions its printers' heads come in, ending in 0
  int DefaultDpi = 203;
  const char* DefaultStock = nullptr;  // the stock when none is given; null: stock is required
};

// What a list's characters outside ASCII become for a language, when the run does not say.
enum class LabelCharacters {
  Ascii,    // refused
  Cp437,    // code page 437 bytes, refused when the code page lacks them
  Unicode,  // UTF-8, printed as they are
};

// How the preview draws a language's labels (labels/stock_geometry.h).
struct LabelPreviewLook;

// A printer language: its name in a printers file and its procedures.
struct LabelLanguage {
  const char* Name;
  void (*BeginJob)(const LabelJob& job);
  void (*PutLabelRow)(const LabelJob& job, const LabelRow& row);
  void (*EndJob)(const LabelJob& job);
  const char* CancelText;                 // sent on a break to a socket or device printer, or null
  bool (*TakesStock)(StockKind kind);     // whether the language prints on stock of that kind
  const char* DocumentFormat;             // the MIME type of a whole document; null: a raw stream
  const PrinterStatusQuery* StatusQuery;  // how a printer that answers is asked, or null
  LanguageKeys Keys;
  // The characters of a list on a port of this language with settings, when the run does not say.
  LabelCharacters (*Characters)(const PortLanguageSettings& settings);
  // How the preview draws labels of this language on a port with settings.
  void (*DescribePreview)(const PortLanguageSettings& settings, LabelPreviewLook& look);
  // Whether a job to a CUPS queue or IPP printer names the destination's media of the stock's
  // size, which the printer check asks for.
  bool NamesMedia = false;
  // What keeps a port with settings from drawing its labels (a drawing module that cannot be
  // loaded, a font that is missing or not fixed-pitch), with the exit status a run without a
  // screen ends with in status; null when nothing does, or for a language that draws nothing.
  const char* (*DrawingProblem)(const PortLanguageSettings& settings, int& status) = nullptr;
};

// The language named name; null when there is none of that name.
const LabelLanguage* FindLabelLanguage(const char* name);

// The languages in the table's order, for texts that list them: count is set to how many.
const LabelLanguage* const* LabelLanguages(int& count);

// The text language, today's bytes, for every port a printers file does not configure.
const LabelLanguage& TextLanguage();
