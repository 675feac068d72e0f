/*
 * Runs the service through `StartChild` and learns its port from its own output. The constructor
 * prepares the files, starts the child and returns once the listening line has appeared, so
 * `port()` is valid for any finished object. After that, tests steer the service through the fault
 * plan and read its log and output from the directory. `pid_` is -1 whenever there is no child
 * left to stop.
 */
#include "tests/support/service_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace kumulo_test {

using namespace std::chrono_literals;

std::filesystem::path CertificateDirectory() { return KUMULO_CERT_DIR; }

int LocalService::BuildPort() { return std::stoi(KUMULO_API_PORT); }

// The other paths are built from `dir_`, which therefore has to be initialised first.
LocalService::LocalService(const std::string& certificate, int port)
    : dir_("kumulo-service-"),
      root_(dir_.path() / "root"),
      scratch_(dir_.path() / "scratch"),
      log_(dir_.path() / "requests.log"),
      faults_(dir_.path() / "faults.json"),
      tokens_(dir_.path() / "tokens"),
      output_(dir_.path() / "service.out") {
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(scratch_);
  SetFaults("[]");
  std::ofstream(tokens_) << kAccessToken << "\n";
  const std::filesystem::path certs = CertificateDirectory();
  // Output and errors name the same file, so `StartChild` gives both streams one shared offset and
  // the startup errors below carry both.
  pid_ = StartChild({KUMULO_PYTHON, KUMULO_SERVICE_SCRIPT,
                     "--root",      root_.string(),
                     "--port",      std::to_string(port),
                     "--cert",      (certs / (certificate + ".pem")).string(),
                     "--key",       (certs / (certificate + ".key")).string(),
                     "--host",      "127.0.0.1",
                     "--settings",  KUMULO_SETTINGS_FILE,
                     "--log",       log_.string(),
                     "--faults",    faults_.string(),
                     "--tokens",    tokens_.string()},
                    {.directory = {},
                     .input = {},
                     .output = output_,
                     .errors = output_,
                     .environment = {}});
  try {
    WaitUntilListening();
  } catch (...) {
    // Only the child needs stopping by hand: members already built are destroyed when a
    // constructor throws, and `dir_` removes the directory.
    Stop();
    throw;
  }
}

// The body runs before the members are destroyed, so the service has ended by the time `dir_`
// deletes its files.
LocalService::~LocalService() { Stop(); }

// The service names the port it took on its "listening on HOST:PORT" line.
void LocalService::WaitUntilListening() {
  const std::regex listening_line("listening on [^:]+:([0-9]+)\n");
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::string output;
  std::smatch listening;
  // `listening` points into `output`, so the text is kept in a variable that outlives the loop
  // rather than searched as a temporary.
  while (!std::regex_search(output = Output(), listening, listening_line)) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // Already reaped by the call above, so the later `Stop` must find nothing to signal.
      pid_ = -1;
      throw std::runtime_error("the service ended before listening:\n" + Output());
    }
    // `pid_` is kept here, since the child is still running and the constructor's handler has to
    // stop it.
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the service did not start listening:\n" + Output());
    }
    std::this_thread::sleep_for(20ms);
  }
  port_ = std::stoi(listening[1]);
}

void LocalService::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  if (!WaitForChild(pid_, 10s)) {
    // Ten seconds passed without an end being seen; the blocking wait then collects the killed
    // child.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

void LocalService::SetFaults(const std::string& json) {
  // Written beside and renamed into place, so the service never reads half a plan.
  const std::filesystem::path next = faults_.string() + ".next";
  std::ofstream(next, std::ios::binary) << json;
  // Both names lie in the same directory, so the rename replaces the old plan in one step.
  std::filesystem::rename(next, faults_);
}

std::vector<LoggedRequest> LocalService::Requests() const {
  std::ifstream in(log_);
  std::vector<LoggedRequest> requests;
  for (std::string line; std::getline(in, line);) {
    // A line that lacks a required member makes `ParseLogLine` throw, and the error passes on to
    // the test. A log not yet created gives an empty list.
    if (!line.empty()) requests.push_back(ParseLogLine(line));
  }
  return requests;
}

std::string LocalService::Output() const { return ReadWholeFile(output_); }

}  // namespace kumulo_test
