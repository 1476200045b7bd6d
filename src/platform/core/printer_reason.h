#pragma once
// The reason a printer gave for a failure, kept while the job runs and written to standard error
// after the fatal report when the program ends: "stikwell: REASON".

// Keeps "name: text" as the reason, with control characters shown as '?'; the first call arranges
// for it to be written at the end.
void KeepPrinterReason(const char* name, const char* text);

// Forgets a kept reason.
void ForgetPrinterReason();
