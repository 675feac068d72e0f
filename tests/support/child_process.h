// Child processes of the tests: the local service and the built programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kumulo_test {

// Where a child runs and where its standard streams go. An empty `directory` keeps the test's
// working directory; an empty `input` reads from /dev/null; `errors` may be `output`.
struct ChildStreams {
  std::filesystem::path directory;
  std::filesystem::path input;
  std::filesystem::path output;
  std::filesystem::path errors;
};

// Starts the program `args[0]` (a path) with `args`, in the environment of the test. The child
// gets SIGTERM when the test process dies, so that nothing is left holding the service's port.
// Throws std::runtime_error when no process can be made.
pid_t StartChild(const std::vector<std::string>& args, const ChildStreams& streams);

// Waits at most `limit` for the child to end and returns its wait status; nothing when it is
// still running then.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit);

}  // namespace kumulo_test
