#pragma once
// The one shape of a failure outside the DOS-era core (the command line, form files, lists): the
// exit status it ends the run with and the reasons that say why, reported by one function.

#include <string>
#include <string_view>
#include <vector>

// Exit statuses of the parts around the form (the values of <sysexits.h>).
inline constexpr int ExitUsage = 64;        // a wrong option or value
inline constexpr int ExitDataError = 65;    // a form file or list that holds something invalid
inline constexpr int ExitNoInput = 66;      // a form file or list that cannot be read
inline constexpr int ExitUnavailable = 69;  // no printer installed
inline constexpr int ExitCantCreate = 73;   // a form file that cannot be saved
inline constexpr int ExitTryLater = 75;     // printer not ready or out of paper
inline constexpr int ExitConfig = 78;       // a printer that is not set up: no such queue

// What a step at the edge came to: Status 0 and no reasons when it worked.
struct Outcome {
  int Status = 0;                    // 0, or the exit status of the failure
  std::vector<std::string> Reasons;  // one line each, without the leading "stikwell: "

  // Whether the step failed.
  bool Failed() const { return Status != 0; }
};

// The failure with status and one reason.
Outcome Failure(int status, std::string reason);

// text as every message shows it: each character that could act on a terminal escaped (\x1b,
// U+202E), by the one rule of EscapeControls.
std::string ShownText(std::string_view text);

// Writes each reason as "stikwell: REASON" on standard error, shown as ShownText, and for a usage
// error the line that points to --help; returns the status.
int ReportOutcome(const Outcome& outcome);
