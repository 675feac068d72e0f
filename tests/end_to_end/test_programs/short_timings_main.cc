// KumuloDiff with short pauses: the same program as the one users run, but every wait for the
// service to recover lasts milliseconds and a silent connection fails after two seconds, so that
// the fault matrix can drive whole runs through every fault without sleeping through the pauses.
// Like kumulodiff_test_port, it connects to the port of KUMULODIFF_TEST_PORT.
#include <chrono>
#include <memory>

#include "api/client_settings.h"
#include "diff/cli/program.h"
#include "tests/end_to_end/test_programs/test_port.h"

namespace {

// Made when the run asks for its API object, after the command line set the download limit.
std::unique_ptr<KumuloAPI> MakeShortTimingsAPI(int port) {
  using std::chrono_literals::operator""ms;
  using std::chrono_literals::operator""s;
  ClientSettings settings;
  settings.port = port;
  settings.download_timings.retry_pause = 20ms;
  // No byte on any connection for this long ends a download: three times the receive time-out,
  // so that a silent connection fails its own exchange first.
  settings.download_timings.silence = 6s;
  settings.receive_timeout = 2s;
  return MakeKumuloAPI(settings);
}

}  // namespace

int main(int argc, char** argv) {
  const int port = TestPort();
  ProgramSettings settings;
  settings.run.listing_retry_pause = std::chrono::milliseconds(20);
  settings.make_api = [port] { return MakeShortTimingsAPI(port); };
  return RunProgram(argc, argv, settings);
}
