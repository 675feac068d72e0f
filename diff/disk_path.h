// Paths as the system forms them (backslash-separated wide strings) and as the disk takes them.
#pragma once

#include <string>

// The operating system's form of `path`: UTF-8, every backslash turned into "/".
std::string DiskPath(const std::wstring& path);
