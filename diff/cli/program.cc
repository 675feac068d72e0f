// KumuloDiff's start-up, from the raw arguments to the exit code: the arguments as wide text, the
// command line, the API object signed in on a thread of its own, then the mode's routine.
#include "diff/cli/program.h"

#include <clocale>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "diff/cli/command_line.h"
#include "diff/cli/last_resort.h"
#include "diff/cli/param.h"
#include "diff/compare/diff_kumulo.h"
#include "diff/remote/kumulo_store.h"
#include "diff/report/list_modes.h"
#include "platform/local_name.h"
#include "platform/standard_streams.h"

namespace {

// The sign-in may wait for the user as long as the user takes, so the API object's prepare runs
// on a thread of its own while this one waits, and that thread alone uses the object meanwhile.
// False when prepare fails or no thread can be started; what prepare throws is thrown again here.
bool PrepareOnItsOwnThread(KumuloAPI& api) {
  bool prepared = false;
  std::exception_ptr failure;
  try {
    std::thread worker([&] {
      // An exception must not leave a thread's body: that would end the process without a word.
      try {
        prepared = api.prepare();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    // Joining orders the thread's writes before the reads below.
    worker.join();
  } catch (const std::system_error&) {
    return false;
  }
  if (failure) std::rethrow_exception(failure);
  return prepared;
}

// Runs the routine of param.mode; 1 for a mode that the command line cannot produce.
int mainproc(RunContext& run, RemoteStore& store, param::paramdata& param) {
  switch (param.mode) {
    case param::local:
      return listLocal(run, param);
    case param::list:
      return listKumulo(run, store, param);
    case param::diff:
      return diffKumulo(run, store, param);
    default:
      return 1;
  }
}

int wmain(int argc, wchar_t** argv, const ProgramSettings& settings) {
  std::setlocale(LC_ALL, "");
  platform::IgnoreBrokenPipe();
  RunContext run(settings.run);
  param::paramdata param;
  if (const std::optional<int> exit_code = ParseCommandLine(argc, argv, param, run.console)) {
    return *exit_code;
  }
  // The echoes come before anything that the connection or the sign-in shows; a connection that
  // cannot be made ends the process inside the construction.
  run.console.FlushErr();
  // Made after the command line took effect, so that the object takes the download limit of
  // /maxthread; destroyed when the run ends, which leaves a token file that it did not change
  // untouched.
  const std::unique_ptr<KumuloAPI> api =
      settings.make_api ? settings.make_api() : std::make_unique<KumuloAPI>();
  if (!PrepareOnItsOwnThread(*api)) {
    run.console.WriteErr("KumuloAPI initialize error\n");
    return -1;
  }
  KumuloStore store(*api);
  return mainproc(run, store, param);
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramSettings& settings) {
  return RunWithLastResort([argc, argv, &settings] {
    std::vector<std::wstring> arguments;
    arguments.reserve(argc);
    // A typed name that is not UTF-8 keeps its bytes, so that it can name what is on disk.
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::LocalNameToWide(argv[i]));
    std::vector<wchar_t*> pointers;
    for (std::wstring& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return wmain(argc, pointers.data(), settings);
  });
}
