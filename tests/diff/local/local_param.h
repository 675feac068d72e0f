// A parameter block for a local search of `target`, as the command line would fill it.
#pragma once

#include <string>
#include <utility>

#include "diff/cli/param.h"

inline param::paramdata LocalParam(std::wstring target, bool recursion) {
  param::paramdata param;
  param.mode = param::local;
  param.local.target = std::move(target);
  param.local.recursion = recursion;
  return param;
}
