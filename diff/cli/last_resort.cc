#include "diff/cli/last_resort.h"

#include <cstdio>
#include <exception>

namespace {

// Allocates nothing, since the exception may be that memory ran out. What the run wrote before
// went out when its console was released on the way here.
int Report(const char* what) {
  std::fputs("unexpected error: ", stderr);
  for (const char* c = what; *c != '\0'; ++c)
    std::fputc(*c == '\n' || *c == '\r' ? ' ' : *c, stderr);
  std::fputc('\n', stderr);
  return 255;
}

}  // namespace

int RunWithLastResort(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    return Report(error.what());
  } catch (...) {
    return Report("unknown exception");
  }
}
