#pragma once
// Menu keys T and P: the printer check told on the form, then the test label or the labels.

// Checks the printer, shows what the check found and prints the test label when it passed.
void RunTestLabelAction();

// Checks the printer, shows what the check found and prints the form's labels when it passed.
void RunLabelsAction();
