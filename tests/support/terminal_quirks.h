#pragma once
// Behaviours of real terminals that the tests' emulator (libvterm) does not share, modelled on
// the bytes a terminal is fed, so that a test sees the screen such a terminal would show.

#include <string>

// alacritty performs its erases (ED, EL, ECH) with its default foreground, whatever the pen's
// (libvterm keeps the pen's): bytes with each erase made in the default foreground, the pen's
// foreground set again after it.
std::string EraseInDefaultForeground(const std::string& bytes);

// The colour a terminal that draws its cursor in a colour of its own (rxvt-unicode, xterm)
// gives its cursor after bytes: the colour of the last OSC 12, or "" for the terminal's own when
// it was never set or reset since (OSC 112).
std::string CursorColourAfter(const std::string& bytes);
