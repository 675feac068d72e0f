// KumuloDiff's entry point: the arguments arrive as UTF-8 and are handed on as wide strings.
#include <clocale>
#include <string>
#include <vector>

#include "api/client.h"
#include "diff/command_line.h"
#include "diff/console.h"
#include "diff/last_resort.h"
#include "diff/mainproc.h"
#include "diff/param.h"
#include "diff/sta_helper.h"

int wmain(int argc, wchar_t** argv) {
  std::setlocale(LC_ALL, "");
  param::paramdata param;
  if (const std::optional<int> exit_code = ParseCommandLine(argc, argv, param)) return *exit_code;
  // The one API object of the run lives until the process ends and is never destroyed, so the
  // token file is written only when a token is granted. Held by a static so that it stays
  // reachable to the end.
  static KumuloAPI* const API = new KumuloAPI();
  STA_helper helper(API);
  if (!helper.Run()) {
    WriteErr("KumuloAPI initialize error\n");
    return -1;
  }
  return mainproc(*API, param);
}

int main(int argc, char** argv) {
  return RunWithLastResort([argc, argv] {
    std::vector<std::wstring> arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) arguments.push_back(UTF8toWideChar(argv[i]));
    std::vector<wchar_t*> pointers;
    for (std::wstring& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return wmain(argc, pointers.data());
  });
}
