// The pdf language's name, taken by printers files; its writer is not part of this program yet,
// so a port that names it is refused when the file is read.

#include "labels/label_language.h"

namespace {

bool PdfTakesStock(StockKind kind) { return kind == StockKind::Roll || kind == StockKind::Sheet; }

}  // namespace

extern const LabelLanguage PdfLanguageRow = {"pdf",   nullptr, nullptr,
                                             nullptr, nullptr, PdfTakesStock};
