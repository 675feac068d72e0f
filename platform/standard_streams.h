// What a program needs to know and set about its standard streams.
#pragma once

namespace platform {

// Whether `descriptor` is a terminal (someone may be watching the lines as they come).
bool IsTerminal(int descriptor);
// The same for standard input: false for a pipe, a file or a closed descriptor.
bool StandardInputIsTerminal();

// The width of the terminal `descriptor` in columns, 0 when it is no terminal or does not say.
unsigned TerminalColumns(int descriptor);
// From now on, an interrupt (Ctrl-C) or a termination request first erases the line that the
// cursor stands on in the terminal `descriptor`, then ends the process as it would have: a
// progress line drawn there does not stay half-written above the shell's prompt. For the whole
// process.
void EraseLineOnInterrupt(int descriptor);

// A write to a pipe whose reader has gone then fails with EPIPE instead of ending the process,
// so that the program can say that its output is incomplete. For the whole process.
void IgnoreBrokenPipe();

}  // namespace platform
