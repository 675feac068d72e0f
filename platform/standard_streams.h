// What a program needs to know and set about its standard streams.
#pragma once

namespace platform {

// Whether `descriptor` is a terminal (someone may be watching the lines as they come).
bool IsTerminal(int descriptor);
// The same for standard input: false for a pipe, a file or a closed descriptor.
bool StandardInputIsTerminal();

// A write to a pipe whose reader has gone then fails with EPIPE instead of ending the process,
// so that the program can say that its output is incomplete. For the whole process.
void IgnoreBrokenPipe();

}  // namespace platform
