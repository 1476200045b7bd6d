#pragma once
// A port's stock as the drawing sees it: the stock table's millimetres and the port's gap and
// offset turned into the geometry that places labels on PDF pages, with the margins kept clear of
// text where printers cannot print.

#include "labels/label_language.h"
#include "pdf/label_layout.h"

// The geometry of settings' stock: a roll's labels gap apart across, a sheet's page and grid.
StockGeometry GeometryOfStock(const PortLanguageSettings& settings);
