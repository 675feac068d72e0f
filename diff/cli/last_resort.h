// The outermost frame of the program: nothing thrown gets past it to the runtime's abort text.
#pragma once

#include <functional>

// Returns what `body` returns. When `body` throws, writes one line to standard error,
// "unexpected error: " and what the exception tells (line ends replaced by blanks), and returns
// 255, the exit code of a failed start.
int RunWithLastResort(const std::function<int()>& body);
