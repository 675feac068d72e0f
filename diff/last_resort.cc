/*
 * Runs the given body and turns an exception that escapes it into one error line and the result
 * 255.
 */
#include "diff/last_resort.h"

#include <algorithm>
#include <exception>
#include <string>

#include "diff/console.h"

namespace {

int Report(std::string what) {
  // Line breaks become spaces so that the report stays one line.
  std::replace_if(
      what.begin(), what.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  WriteErr("unexpected error: " + what + "\n");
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
