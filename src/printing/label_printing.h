#pragma once
// The test label and the label sheet, handed row by row to the language of the selected port,
// which writes the printer's bytes. Each print assumes that the printer check passed; a failed
// printer operation ends the program with its report.

#include "form/label_form.h"
#include "labels/label_row.h"

// Hands out the labels of the next label row: sets labels[0] to labels[ColumnCount - 1] to the
// labels of the row's positions from StartColumn on and returns true, or returns false when no
// row is left. A pointer equal to the one before it stands for the same label again.
using LabelRowSource = bool (*)(void* context, const LabelText* labels[]);

// Prints one label of X characters at the left edge, to align the stock.
void PrintTestLabel();

// Prints RowCount rows of ColumnCount labels, starting at StartColumn.
void PrintLabels();

// The form's sheet as a row source: RowCount rows of the form's label in every position.
struct FormRows {
  LabelText Label;
  int32_t RowsLeft;
};

// The form's sheet from LabelForm, no row handed out yet.
FormRows StartFormRows();

// A LabelRowSource over FormRows: the form's next row, the same label in every position.
bool NextFormRow(void* context, const LabelText* labels[]);

// Prints the rows that source hands out until it has no more, as PrintLabels prints its rows,
// with its failure report.
void PrintLabelSheet(LabelRowSource source, void* context);
