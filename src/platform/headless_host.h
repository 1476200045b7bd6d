#pragma once
// Running the program without a screen: for printing from scripts, with no terminal needed.

// Prepares the host for a run without a screen, before anything else: standard input, output and
// error are open (on /dev/null when they were closed), the console is never attached, and
// SIGINT, SIGTERM and SIGHUP end the program at once with exit code 128 + signal, whatever mask
// it inherited, unless it started with them ignored (nohup); SIGPIPE and SIGXFSZ are ignored, so a
// reader gone or a file size limit is a write error. The fatal report then goes to standard error
// as "stikwell: Runtime error NNN at PLACE.".
void StartWithoutScreen();
