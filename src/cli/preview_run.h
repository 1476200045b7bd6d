#pragma once
// --preview FILE: the form's labels drawn into FILE.png or FILE.pdf as the port would print them,
// without touching a printer.

#include <string>

#include "form/label_form.h"

// True when path ends in .png or .pdf (any case): the kinds of preview there are.
bool IsPreviewPath(const std::string& path);

// Draws the preview of form into path: for a text port the continuous stock at 10 cpi and 6 lpi,
// the form's columns from its start column, at most its first ten rows. Returns the exit status:
// 0, or after the reason on standard error 69 (the drawing module or a fixed-pitch font is not
// installed), 73 (FILE cannot be written) or 70 (the drawing failed).
int PreviewWithoutPrinting(const std::string& path, const LabelFormRecord& form);
