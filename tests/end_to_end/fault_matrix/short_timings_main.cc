// KumuloDiff with short pauses: the same program as the one users run, but every wait for the
// service to recover lasts milliseconds and a silent connection fails after two seconds, so that
// the fault matrix can drive whole runs through every fault without sleeping through the pauses.
#include <chrono>

#include "api/http/receive_timeout.h"
#include "api/transfer/download_timings.h"
#include "diff/cli/program.h"

int main(int argc, char** argv) {
  using std::chrono_literals::operator""ms;
  using std::chrono_literals::operator""s;
  download_timings.stagger = 50ms;
  download_timings.retry_pause = 20ms;
  // No byte on any connection for this long ends a download: three times the receive time-out,
  // so that a silent connection fails its own exchange first.
  download_timings.master_timeout = 6s;
  ProgramSettings settings;
  settings.run.listing_retry_pause = 20ms;
  receive_timeout = 2s;
  return RunProgram(argc, argv, settings);
}
