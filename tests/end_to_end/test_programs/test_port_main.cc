// KumuloDiff as users run it, except that it connects to the port of KUMULODIFF_TEST_PORT: the
// program that the end-to-end tests run against a service on a free port.
#include <memory>

#include "api/client_settings.h"
#include "diff/cli/program.h"
#include "tests/end_to_end/test_programs/test_port.h"

int main(int argc, char** argv) {
  const int port = TestPort();
  ProgramSettings settings;
  // Made when the run asks for its API object, after the command line set the download limit.
  settings.make_api = [port] {
    ClientSettings client;
    client.port = port;
    return MakeKumuloAPI(client);
  };
  return RunProgram(argc, argv, settings);
}
