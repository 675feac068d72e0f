/*
 * Runs the built program with its standard streams on files in a scratch directory, then returns
 * its exit code and the text it wrote. The port travels in an environment variable, and the token
 * through a file in the working directory.
 */
#include "tests/support/program_run.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#include "api/auth/token_file.h"
#include "api/text.h"
#include "tests/end_to_end/test_programs/test_port.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace kumulo_test {
namespace {

using namespace std::chrono_literals;

int ExitCode(std::optional<int> status) {
  // An ended child gives its code; one ended by a signal, or an empty status, gives -1.
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace

ProgramRun RunKumulodiff(const std::vector<std::string>& args,
                         const std::filesystem::path& directory, int port,
                         const std::string& input) {
  const ScratchDirectory streams("kumulo-run-");
  const std::filesystem::path in = streams.path() / "in", out = streams.path() / "out",
                              err = streams.path() / "err";
  std::ofstream(in, std::ios::binary) << input;
  std::vector<std::string> argv{KUMULO_KUMULODIFF};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = StartChild(
      argv, {directory, in, out, err, {std::string(kTestPortVariable) + "=" + std::to_string(port)}});
  std::optional<int> status = WaitForChild(pid, 60s);
  if (!status) {
    // `status` stays empty after the kill, so a timed-out run reports -1 along with the output
    // written so far.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // Both files are read before `streams` goes out of scope and deletes them.
  return {ExitCode(status), ReadWholeFile(out), ReadWholeFile(err)};
}

void SaveToken(const std::filesystem::path& directory, const std::string& token) {
  ::SaveToken(UTF8toWideChar(token), directory / kTokenFile);
}

KumulodiffTest::KumulodiffTest() : cwd_(service.scratch()) { SaveToken(cwd_); }

}  // namespace kumulo_test
