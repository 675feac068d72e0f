/*
 * Starts the service as a child process in a temporary directory and controls it through files
 * there. The constructor writes the fault plan and the token file, spawns the child and polls its
 * captured output until it reports listening. Tests then change the plan through `SetFaults` and
 * read requests back from the log. `pid_` records whether a child is still to be reaped: -1 means
 * none, which makes `Stop` harmless to repeat.
 */
#include "tests/service_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kumulo_test {
namespace {

using namespace std::chrono_literals;

std::filesystem::path MakeTemporaryDirectory() {
  // `mkdtemp` overwrites the six X's in place, so the pattern has to be a writable string, and
  // that same string is then the directory's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "kumulo-service-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  return pattern;
}

// A file that does not exist yet reads as empty, which lets the startup poll begin before the
// child has created its output file.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the service in a child whose standard output and error go to `output`.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
  // The pointers borrow from `args`, which outlives the `execv` call; the list must end in a null
  // pointer.
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A test process that dies must not leave the service holding the port.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before `prctl` took effect, no signal would come. The changed parent id
    // reveals that case, which is why the id is taken before the fork.
    if (getppid() != parent) _exit(127);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when `execv` fails. `_exit` skips the exit handlers and stream buffers copied
    // from the test process.
    _exit(127);
  }
  if (pid < 0) throw std::runtime_error("cannot start the service");
  return pid;
}

// True means the child has also been reaped, so its pid must not be signalled or waited for again.
// The check comes before the first sleep, so even a zero limit looks once.
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

std::filesystem::path CertificateDirectory() { return KUMULO_CERT_DIR; }

LocalService::LocalService(const std::string& certificate)
    : dir_(MakeTemporaryDirectory()),
      root_(dir_ / "root"),
      scratch_(dir_ / "scratch"),
      log_(dir_ / "requests.log"),
      faults_(dir_ / "faults.json"),
      tokens_(dir_ / "tokens"),
      output_(dir_ / "service.out") {
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(scratch_);
  // The plan and the token file are in place before the service starts, as their paths are on its
  // command line.
  SetFaults("[]");
  std::ofstream(tokens_) << kAccessToken << "\n";
  const std::filesystem::path certs = CertificateDirectory();
  pid_ = Spawn({KUMULO_PYTHON, KUMULO_SERVICE_SCRIPT,
                "--root",      root_.string(),
                "--port",      KUMULO_API_PORT,
                "--cert",      (certs / (certificate + ".pem")).string(),
                "--key",       (certs / (certificate + ".key")).string(),
                "--host",      "127.0.0.1",
                "--settings",  KUMULO_SETTINGS_FILE,
                "--log",       log_.string(),
                "--faults",    faults_.string(),
                "--tokens",    tokens_.string()},
               output_);
  // The destructor does not run for an object whose constructor throws, so the child and the
  // directory are cleared away here.
  try {
    WaitUntilListening();
  } catch (...) {
    Stop();
    std::filesystem::remove_all(dir_);
    throw;
  }
}

LocalService::~LocalService() {
  Stop();
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void LocalService::WaitUntilListening() {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (Output().find("listening") == std::string::npos) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child has just been reaped. Forgetting its pid keeps `Stop` from signalling a process
      // that may since have been given the same number.
      pid_ = -1;
      throw std::runtime_error("the service ended before listening:\n" + Output());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the service did not start listening:\n" + Output());
    }
    std::this_thread::sleep_for(20ms);
  }
}

void LocalService::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  if (!WaitForExit(pid_, 10s)) {
    kill(pid_, SIGKILL);
    // Reaps the killed child, without a time limit since SIGKILL cannot be caught or ignored.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

void LocalService::SetFaults(const std::string& json) {
  // Written beside and renamed into place, so the service never reads half a plan.
  const std::filesystem::path next = faults_.string() + ".next";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the rename.
  std::ofstream(next, std::ios::binary) << json;
  std::filesystem::rename(next, faults_);
}

std::vector<LoggedRequest> LocalService::Requests() const {
  std::ifstream in(log_);
  std::vector<LoggedRequest> requests;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) requests.push_back(ParseLogLine(line));
  }
  return requests;
}

std::string LocalService::Output() const { return ReadWhole(output_); }

}  // namespace kumulo_test
