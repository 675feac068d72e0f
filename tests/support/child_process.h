// Child processes of the tests: the local service and the built programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kumulo_test {

// Where a child runs, where its standard streams go and what it finds in its environment. An
// empty `directory` keeps the test's working directory; an empty `input` reads from /dev/null;
// `errors` may be `output`. `environment` holds "NAME=value" entries added to the test's own.
struct ChildSetup {
  std::filesystem::path directory;
  std::filesystem::path input;
  std::filesystem::path output;
  std::filesystem::path errors;
  std::vector<std::string> environment;
};

// Starts the program `args[0]` (a path) with `args`. The child gets SIGTERM when the test process
// dies, so that nothing is left running. Throws std::runtime_error when no process can be made.
pid_t StartChild(const std::vector<std::string>& args, const ChildSetup& setup);

// Waits at most `limit` for the child to end and returns its wait status; nothing when it is
// still running then.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit);

}  // namespace kumulo_test
