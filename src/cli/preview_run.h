#pragma once
// --preview FILE: the labels the selected port would print, the form's or a list's, drawn into
// FILE.png or FILE.pdf on the port's stock, without touching a printer.

#include <string>

#include "form/label_form.h"
#include "lists/label_list.h"

// True when path ends in .png or .pdf (any case): the kinds of preview there are.
bool IsPreviewPath(const std::string& path);

// Draws the preview of form into path as the form's port (LPT1..LPT3) would print it, as the
// port's language describes its look (a text port on the continuous stock at 10 cpi and 6 lpi,
// a label printer's roll or sheet with its gap, offset, font and pitches); the form's columns from
// its start column, at most a sheet's first page or a strip of ten label rows. Returns the exit
// status: 0, or after the reason on standard error 64 (the row does not fit the sheet), 69 (the
// drawing module or a fixed-pitch font is not installed), 73 (FILE cannot be written) or 70 (the
// drawing failed).
int PreviewWithoutPrinting(const std::string& path, const LabelFormRecord& form);

// Draws the preview of the list's labels as PreviewWithoutPrinting draws the form's, after the
// list has been read and checked whole as for printing: a bad or unreadable list is reported as
// for --print --list and nothing is drawn. No printer is checked or opened.
int PreviewListWithoutPrinting(const std::string& path, const ListOptions& list,
                               const LabelFormRecord& form);
