#pragma once
// Menu keys T and P: the test label and the label sheet.

// Prints one label of X characters at the left edge, to align the stock.
void PrintTestLabel();

// Prints RowCount rows of ColumnCount labels, starting at StartColumn.
void PrintLabels();
