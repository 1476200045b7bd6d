// pdfinfo and pdftotext run on files the tests made, their output parsed.

#include "support/pdf_tools.h"

#include <cstdio>
#include <sstream>

#include "support/shell_command.h"

std::vector<PdfPageSize> ReadPdfPageSizes(const std::string& path) {
  std::vector<PdfPageSize> sizes;
  std::istringstream lines(CaptureCommand("pdfinfo -f 1 -l 100000 '" + path + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    int page = 0;
    PdfPageSize size;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &size.Width, &size.Height) ==
        3) {
      sizes.push_back(size);
    }
  }
  return sizes;
}

std::vector<std::string> ReadPdfPageLines(const std::string& path, int page) {
  std::string number = std::to_string(page);
  std::istringstream text(CaptureCommand("pdftotext -layout -f " + number + " -l " + number + " '" +
                                         path + "' - 2>/dev/null"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(text, line)) {
    size_t first = line.find_first_not_of(" \f");
    if (first == std::string::npos) continue;
    size_t last = line.find_last_not_of(' ');
    lines.push_back(line.substr(first, last - first + 1));
  }
  return lines;
}
