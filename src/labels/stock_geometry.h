#pragma once
// A port's stock as the drawing sees it: the stock table's millimetres and the port's gap and
// offset turned into the geometry that places labels on PDF pages, with the margins kept clear of
// text where printers cannot print; and how the preview draws a language's labels on it.

#include "labels/label_language.h"
#include "pdf/label_layout.h"

// How the preview draws a language's labels: where they sit on the stock, in which font and at
// which pitches.
struct LabelPreviewLook {
  StockGeometry Stock;
  const char* Font = "monospace";  // a fixed-pitch fontconfig family
  double CharPitchPt = 0;          // 0: the stock's own (continuous) or fitted to the label
  double LinePitchPt = 0;
};

// The places of settings' stock with no margin kept clear, as a writer that fills its labels
// prints them: a roll's labels gap apart across and its rows gap apart down, a sheet's page and
// grid.
StockGeometry PlacesOfStock(const PortLanguageSettings& settings);

// The geometry of settings' stock as the PDF writer prints it: its places, and the margins that
// keep text where the printers print.
StockGeometry GeometryOfStock(const PortLanguageSettings& settings);

// The geometry of settings' stock on the media a destination gave for it: the margins it gives,
// turned as the page lies on it, and a margin of our own inside them, so that no text is printed
// on the edge of its printable area; a one-across roll's page is the media's own size. Media that
// is not Named, or gives no margins, keeps GeometryOfStock's margins.
StockGeometry GeometryOnMedia(const PortLanguageSettings& settings, const PrinterMedia& media);
