/*
 * Appends parameters to a URI, telling CreateQueryURI whether it already contains a '?'.
 */
#include "api/request_target.h"

#include "api/url.h"

std::string TargetWithQuery(const std::string& uri,
                            const std::map<std::string, std::string>& params) {
  return uri + CreateQueryURI(params, uri.find('?') != std::string::npos);
}
