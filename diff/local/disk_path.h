// A path that a user typed, in the system's form (backslash-separated wide text), as the disk
// takes it. Only for typed paths: what a walk finds carries its place on disk with it.
#pragma once

#include <string>

// `path` with every backslash turned into "/", and every byte of a typed name that is not UTF-8
// (kept as its own code point when the argument was read) back to itself.
std::string DiskPath(const std::wstring& path);
