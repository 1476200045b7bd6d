#pragma once
// Reads PDF files back with poppler's tools, independently of the code that wrote them: the page
// sizes pdfinfo reports and the text lines pdftotext -layout finds on a page.

#include <string>
#include <vector>

// A page's size in points.
struct PdfPageSize {
  double Width = 0;
  double Height = 0;
};

// The size of every page of the PDF at path, in order; empty when pdfinfo cannot read it.
std::vector<PdfPageSize> ReadPdfPageSizes(const std::string& path);

// The non-empty lines of page (1-based) of the PDF at path, as pdftotext -layout lays them out,
// with their blanks at both ends removed.
std::vector<std::string> ReadPdfPageLines(const std::string& path, int page);
