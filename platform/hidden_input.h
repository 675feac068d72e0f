// Reading a line from the terminal that it must not show, such as a password.
#pragma once

#include <istream>
#include <string>

namespace platform {

// Reads one line from `in` (without its line end) while the terminal `terminal_fd` does not echo
// input, then restores the terminal's previous settings, also when reading throws. When
// `terminal_fd` is not a terminal (input from a pipe or a file) the line is simply read.
// Returns false at the end of input.
bool ReadHiddenLine(std::istream& in, int terminal_fd, std::string& line);

}  // namespace platform
