#pragma once
// The one rule for showing the user's own bytes in a message: nothing in a message may move the
// cursor, change colours, ring the bell or turn the rest of the line around.

#include <string>
#include <string_view>

// text with each control character, bidirectional control and byte that is not UTF-8 shown
// escaped: C0 controls, DEL and stray bytes as \xHH, C1 controls, bidirectional controls and the
// line and paragraph separators as U+XXXX; every other character stays as it is.
std::string EscapeMessageText(std::string_view text);
