// The whole program: from the raw arguments to the exit code. main() is nothing but this call,
// so that a test driver can run the very same program with an API object of its own making.
#pragma once

#include <functional>
#include <memory>

#include "api/client.h"

// Makes the run's API object. Called once, on the main thread, after the command line has been
// read (so the object takes the download limit that /maxthread set); it may end the process as
// KumuloAPI() does when the service cannot be reached.
using ApiFactory = std::function<std::unique_ptr<KumuloAPI>()>;

// Runs KumuloDiff with the process's arguments (UTF-8, or bytes that name files on disk) and
// returns its exit code. The run owns the API object that `make_api` makes and destroys it when
// it ends; a run that fails before it signs in makes none.
int RunProgram(int argc, char** argv, const ApiFactory& make_api);

// The same with an API object of the defaults, std::make_unique<KumuloAPI>().
int RunProgram(int argc, char** argv);
