/*
 * Gives an encoded path its leading slash: "A/B" becomes "/A/B".
 */
#include "api/operations/encoded_path.h"

std::string NormalizedPath(std::string path) {
  if (!path.starts_with('/')) path.insert(0, 1, '/');
  return path;
}
