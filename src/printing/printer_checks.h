#pragma once
// The printer checks through the BIOS that every print makes before it sends anything. A check
// only finds; the caller shows its outcome on the form or reports it without a screen.

#include <cstdint>

// The out-of-paper messages of the test label and of the label sheet.
inline constexpr const char* TestLabelOutOfPaper = "Printer is out of labels.";
inline constexpr const char* LabelsOutOfPaper = "Printer is out of labels or papers.";

// Number of parallel printers in the BIOS equipment word, 0..3.
int CountPrinters();

// Whether a BIOS printer status byte says ready: not busy, selected and without an I/O error.
bool PrinterReady(uint8_t status);

// Whether a BIOS printer status byte says out of paper.
bool PrinterOutOfPaper(uint8_t status);

// What a printer check found.
enum class PrinterCheckResult { Passed, NoPrinter, NotReady, OutOfPaper, TooWide };

// The message of a row of labels wider than the sheet the port's printer holds.
inline constexpr const char* RowTooWide = "More labels across than the sheet holds.";

// A check's result and the message that tells it (null when it passed).
struct PrinterCheck {
  PrinterCheckResult Result;
  const char* Message;
};

// Checks the form's printer: installed, ready, with paper (outOfPaperMessage when not); its status
// is asked once.
PrinterCheck CheckPrinter(const char* outOfPaperMessage);

// Checks the form's printer for the label sheet: the form's row of labels (the starting column's
// blanks and ColumnCount labels) fits the port's stock, then CheckPrinter.
PrinterCheck CheckLabelsPrinter();
