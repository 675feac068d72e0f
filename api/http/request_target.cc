/*
 * Builds request targets and form bodies with one shared encoder, CreateQueryURI.
 */
#include "api/http/request_target.h"

#include "api/http/url.h"

std::string TargetWithQuery(const std::string& uri,
                            const std::map<std::string, std::string>& params) {
  return uri + CreateQueryURI(params, uri.find('?') != std::string::npos);
}

std::vector<char> FormBody(const std::map<std::string, std::string>& fields) {
  const std::string form = CreateQueryURI(fields, false);
  // An empty form has no leading "?" to step over.
  return std::vector<char>(form.begin() + (form.empty() ? 0 : 1), form.end());
}
