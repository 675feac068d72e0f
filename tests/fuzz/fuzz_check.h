// What the fuzz targets do when an invariant breaks: abort, which the fuzzer reports as a crash
// and keeps the input of.
#pragma once

#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
