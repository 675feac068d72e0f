// The service's encoded paths as the operations send them. Internal.
#pragma once

#include <string>

// `path` with a "/" put in front when it lacks one; an empty path is the root, "/".
std::string NormalizedPath(std::string path);
