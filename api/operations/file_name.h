// The names that the service's folder and file operations accept for a new item. Internal.
#pragma once

#include <string>

// False for a name that is empty, starts with "." (so "." and ".." too) or holds one of the
// characters <>:"/\|?*; true otherwise.
bool FilenameIsValid(std::wstring name);
