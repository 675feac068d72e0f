// The target of a request with its query string. Internal.
#pragma once

#include <map>
#include <string>

// `uri` followed by `params` as a query: joined with "?", or with "&" when `uri` already holds a
// "?", so that both queries reach the server. `uri` alone when `params` is empty.
std::string TargetWithQuery(const std::string& uri,
                            const std::map<std::string, std::string>& params);
