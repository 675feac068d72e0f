// Reading KumuloDiff's command line into the parameter block.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "diff/cli/param.h"
#include "diff/report/console.h"

// Reads the mode word, the targets and the switches of argv[1..argc-1] into `param`. A first
// argument "--help", "-h" or "help" prints the help page, "--version" the version line (both on
// standard output, exit code 0). Once the whole line is read, the console is made quiet when the
// line asks for it, and the echo of every recognised switch, then of the mode, goes to its
// standard error as chatter (the usage goes to its standard output). Returns the exit code when
// the command line itself ends the run: usage 1, help 0; 1 with one line on standard error for
// an illegal argument ("illegal argument: ARG", then the usage), a value that does not read
// ("invalid value for /SWITCH: VALUE (accepted: ...)") or output switches that do not go together
// (/sum needs local or list, exactly one /hash kind, and no /json). Returns nothing when the run
// goes on. /maxthread reaches the library's download worker limit at once.
std::optional<int> ParseCommandLine(int argc, wchar_t** argv, param::paramdata& param,
                                    Console& console);

// The whole names of the switches ("date", "hash", ...), in the order of the switch table.
std::vector<std::wstring_view> SwitchNames();
