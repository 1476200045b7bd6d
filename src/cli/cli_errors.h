#pragma once
// Errors of the command line and of the files it names: a value with the exit status and the text,
// reported by one function on standard error.

#include <string>

// Exit statuses of the parts around the form (the values of <sysexits.h>).
inline constexpr int ExitUsage = 64;        // a wrong option or value
inline constexpr int ExitDataError = 65;    // a form file that holds something invalid
inline constexpr int ExitNoInput = 66;      // a form file that cannot be read
inline constexpr int ExitUnavailable = 69;  // no printer installed
inline constexpr int ExitTryLater = 75;     // printer not ready or out of paper

// An error at the edge; Status 0 is none.
struct CliError {
  int Status = 0;
  std::string Text;  // without the leading "stikwell: "
};

// The error with status and text.
CliError MakeError(int status, std::string text);

// Writes "stikwell: TEXT" on standard error, and for a usage error the line that points to
// --help; returns the error's status.
int ReportError(const CliError& error);
