// The whole program: from the raw arguments to the exit code. main() is nothing but this call,
// so that a test driver can run the very same program after it has shortened the pauses.
#pragma once

// Runs KumuloDiff with the process's arguments (UTF-8, or bytes that name files on disk) and
// returns its exit code.
int RunProgram(int argc, char** argv);
