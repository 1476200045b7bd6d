// Terminal behaviours modelled on the byte stream: alacritty's erase in its default foreground,
// and the cursor's colour as a terminal with a cursor colour of its own keeps it.

#include "support/terminal_quirks.h"

#include <cctype>
#include <vector>

namespace {

// The parameters of an SGR as numbers (an empty one is 0).
std::vector<int> SgrNumbers(const std::string& parameters) {
  std::vector<int> numbers;
  std::string rest = parameters + ";";
  size_t start = 0;
  while (start < rest.size()) {
    size_t semicolon = rest.find(';', start);
    std::string word = rest.substr(start, semicolon - start);
    numbers.push_back(word.empty() ? 0 : std::stoi(word));
    start = semicolon + 1;
  }
  return numbers;
}

// Follows an SGR's effect on the foreground, kept as the SGR parameters that set it ("" for the
// default).
void FollowForeground(const std::string& parameters, std::string& foreground) {
  std::vector<int> numbers = SgrNumbers(parameters);
  for (size_t i = 0; i < numbers.size(); ++i) {
    int value = numbers[i];
    if (value == 0 || value == 39) {
      foreground.clear();
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      foreground = std::to_string(value);
    } else if ((value == 38 || value == 48) && i + 1 < numbers.size()) {
      size_t count = numbers[i + 1] == 5 ? 2 : 4;  // 5;N or 2;R;G;B
      if (value == 38) {
        foreground = "38";
        for (size_t k = 1; k <= count && i + k < numbers.size(); ++k)
          foreground.append(";").append(std::to_string(numbers[i + k]));
      }
      i += count;
    }
  }
}

}  // namespace

std::string EraseInDefaultForeground(const std::string& bytes) {
  std::string result;
  std::string foreground;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      result += bytes[at++];
      continue;
    }
    size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end >= bytes.size()) {
      result += bytes.substr(at);
      break;
    }
    const std::string sequence = bytes.substr(at, end + 1 - at);
    const char final = bytes[end];
    if (final == 'm') FollowForeground(bytes.substr(at + 2, end - at - 2), foreground);
    bool erase = final == 'J' || final == 'K' || final == 'X';
    if (erase && !foreground.empty()) {
      result.append("\x1b[39m").append(sequence).append("\x1b[").append(foreground).append("m");
    } else {
      result += sequence;
    }
    at = end + 1;
  }
  return result;
}

std::string CursorColourAfter(const std::string& bytes) {
  std::string colour;
  for (size_t at = bytes.find("\x1b]"); at != std::string::npos; at = bytes.find("\x1b]", at + 1)) {
    size_t end = bytes.find_first_of("\a\x1b", at + 2);
    if (end == std::string::npos) break;
    const std::string command = bytes.substr(at + 2, end - at - 2);
    if (command == "112") colour.clear();
    if (command.rfind("12;", 0) == 0) colour = command.substr(3);
  }
  return colour;
}
