// KumuloDiff's entry point: the arguments arrive as UTF-8 and are handed on as wide strings.
#include <clocale>
#include <string>
#include <vector>

#include "api/client.h"
#include "diff/command_line.h"
#include "diff/param.h"

int wmain(int argc, wchar_t** argv) {
  std::setlocale(LC_ALL, "");
  param::paramdata param;
  if (const std::optional<int> exit_code = ParseCommandLine(argc, argv, param)) return *exit_code;
  // The API object and the mode routines are not part of this build yet: a complete command line
  // ends here.
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) arguments.push_back(UTF8toWideChar(argv[i]));
  std::vector<wchar_t*> pointers;
  for (std::wstring& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return wmain(argc, pointers.data());
}
