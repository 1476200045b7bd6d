#pragma once
// The C table of functions that the drawing module (cairo and fontconfig) exports to the program:
// plain numbers, text as bytes and lengths, the document's bytes handed back through a writer of
// the program's. The program opens the module on first use and finds the table by its symbol.

#include <cstddef>
#include <cstdint>

#include "form/label_geometry.h"

extern "C" {

// The table's version; a module with another one is refused.
inline constexpr uint32_t LabelModuleVersion = 1;

// The symbol under which the module exports its table.
inline constexpr const char LabelModuleSymbol[] = "stikwell_label_module";

// What the module draws.
enum LabelModuleKind : int32_t {
  LabelModulePdf = 0,  // a PDF, written page by page as it is drawn
  LabelModulePng = 1,  // one page as a PNG picture, written at the end
};

// Takes count bytes of the document; 0 when they are kept, -1 when they cannot be.
typedef int (*LabelModuleWriter)(void* context, const unsigned char* bytes, size_t count);

// How a document is opened.
struct LabelModuleOpen {
  int32_t Kind;              // LabelModuleKind
  const char* Font;          // a fontconfig family that must be fixed-pitch
  double PixelsPerInch;      // PNG only
  LabelModuleWriter Writer;  // where the bytes go
  void* WriterContext;
};

// One label to draw: its box and printable area in points from the page's top left, its outline,
// and up to five lines of clean UTF-8 (no control characters, at most 34 characters each).
struct LabelModuleLabel {
  double X, Y, Width, Height;                               // the label's box
  double MarginLeft, MarginTop, MarginRight, MarginBottom;  // the box less these is printable
  int32_t Outline;                                          // non-zero: the box's outline is drawn
  double CharPitch, LinePitch;                              // 0: the text fits the printable area
  const char* Lines[MessageLineCount];
  size_t LineSizes[MessageLineCount];
  int32_t LineCount;
};

// The module's functions. A function that fails keeps its reason, which Close gives; after a
// failure the others do nothing.
struct LabelModuleTable {
  uint32_t Version;  // LabelModuleVersion, first so the program can check it
  // A new document, or null with the reason written to reason (size bytes).
  void* (*Open)(const LabelModuleOpen* open, char* reason, size_t size);
  int (*BeginPage)(void* document, double width, double height);    // 0, or -1
  int (*DrawLabel)(void* document, const LabelModuleLabel* label);  // 0, or -1
  int (*EndPage)(void* document);                                   // 0, or -1
  // Finishes (or with abandon set, drops) the document and frees it: 0, or -1 with the reason.
  int (*Close)(void* document, int32_t abandon, char* reason, size_t size);
};
}
