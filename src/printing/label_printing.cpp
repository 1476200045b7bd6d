#include "printing/label_printing.h"

// Placeholders until printing lands.
void PrintTestLabel() {}
void PrintLabels() {}
