/*
 * Starts test children with `fork` and `execve` and waits for them by polling. What needs memory,
 * the argument and environment arrays and the input path, is prepared before the fork; the child
 * then only makes system calls. A failure after the fork cannot throw in the parent and shows up
 * as exit status 127.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace kumulo_test {
namespace {

// In the child, between fork and exec, where only calls that allocate nothing are safe.
void Redirect(const char* path, int flags, int target) {
  // The descriptor opened here closes at exec, while the duplicate on `target` stays open for the
  // program.
  const int fd = open(path, flags | O_CLOEXEC, 0600);
  if (fd < 0 || dup2(fd, target) < 0) _exit(127);
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& args, const ChildSetup& setup) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: the child may not allocate.
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) envp.push_back(*entry);
  for (const auto& entry : setup.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::filesystem::path input = setup.input.empty() ? "/dev/null" : setup.input;
  const bool shared_output = setup.errors == setup.output;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // Comes before the redirections, so relative stream paths are resolved in the new directory.
    if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(127);
    Redirect(input.c_str(), O_RDONLY, STDIN_FILENO);
    Redirect(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    // Opening the same file twice would give two independent offsets, and the streams would
    // overwrite each other; a duplicate shares one.
    if (shared_output) {
      if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(127);
    } else {
      Redirect(setup.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    // Success also reaps the child, so the pid is spent once a status is returned.
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace kumulo_test
