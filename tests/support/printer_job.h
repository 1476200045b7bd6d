#pragma once
// A fresh printer device for the next test. A fatal report ends a scripted program by throwing,
// which leaves the failed job's device open, as the program leaves it when it ends for real.

// Closes the device a failed job left open, waits for its command, lets the guard of a CUPS job
// cancel it and closes its connection, so that the next test starts from a program that has
// printed nothing.
void ForgetPrinterJob();
