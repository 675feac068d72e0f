// The whole program: from the raw arguments to the exit code. main() is nothing but this call, so
// that a test driver can run the very same program with other settings.
#pragma once

#include <functional>
#include <memory>

#include "api/client.h"
#include "diff/cli/run_context.h"

// How a run is made: its own settings, and how its API object is made (the library's defaults
// when empty). A user's run always has the defaults.
struct ProgramSettings {
  RunSettings run;
  std::function<std::unique_ptr<KumuloAPI>()> make_api;
};

// Runs KumuloDiff with the process's arguments (UTF-8, or bytes that name files on disk) and
// returns its exit code. The run owns its console and its API object, and releases them before it
// returns.
int RunProgram(int argc, char** argv, const ProgramSettings& settings = {});
