// Runs KumuloDiff's local mode straight from a command line, without the service's API object,
// so that the local listing and hashing can be timed on their own.
#include <clocale>
#include <string>
#include <vector>

#include "diff/cli/command_line.h"
#include "diff/cli/param.h"
#include "diff/cli/run_context.h"
#include "diff/report/list_modes.h"
#include "platform/local_name.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::IgnoreBrokenPipe();
  RunContext run;
  std::vector<std::wstring> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(platform::LocalNameToWide(argv[i]));
  std::vector<wchar_t*> pointers;
  for (std::wstring& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  param::paramdata param;
  if (const auto exit_code = ParseCommandLine(argc, pointers.data(), param, run.console)) {
    return *exit_code;
  }
  if (param.mode != param::local) return 1;
  return listLocal(run, param);
}
