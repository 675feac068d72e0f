// KumuloDiff's run: the arguments arrive as UTF-8 and are handed on as wide strings.
#include "diff/cli/program.h"

#include <clocale>
#include <string>
#include <vector>

#include "api/client.h"
#include "diff/cli/command_line.h"
#include "diff/cli/last_resort.h"
#include "diff/cli/mainproc.h"
#include "diff/cli/param.h"
#include "diff/cli/sta_helper.h"
#include "diff/report/console.h"
#include "platform/local_name.h"
#include "platform/standard_streams.h"

namespace {

int wmain(int argc, wchar_t** argv, const ApiFactory& make_api) {
  std::setlocale(LC_ALL, "");
  platform::IgnoreBrokenPipe();
  WriteErrInBlocks();
  param::paramdata param;
  if (const std::optional<int> exit_code = ParseCommandLine(argc, argv, param)) return *exit_code;
  FlushErr();  // the echoes come before anything that the connection or the sign-in shows
  // Made after the command line took effect, so that the object takes the download limit of
  // /maxthread; destroyed when the run ends, which leaves a token file that it did not change
  // untouched.
  const std::unique_ptr<KumuloAPI> api = make_api();
  STA_helper helper(api.get());
  if (!helper.Run()) {
    WriteErr("KumuloAPI initialize error\n");
    return -1;
  }
  return mainproc(*api, param);
}

}  // namespace

int RunProgram(int argc, char** argv, const ApiFactory& make_api) {
  return RunWithLastResort([argc, argv, &make_api] {
    std::vector<std::wstring> arguments;
    arguments.reserve(argc);
    // A typed name that is not UTF-8 keeps its bytes, so that it can name what is on disk.
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::LocalNameToWide(argv[i]));
    std::vector<wchar_t*> pointers;
    for (std::wstring& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return wmain(argc, pointers.data(), make_api);
  });
}

int RunProgram(int argc, char** argv) {
  return RunProgram(argc, argv, [] { return std::make_unique<KumuloAPI>(); });
}
