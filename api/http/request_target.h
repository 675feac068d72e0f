// The target of a request with its query string, and a form's fields as a request body.
// Internal.
#pragma once

#include <map>
#include <string>
#include <vector>

// `uri` followed by `params` as a query: joined with "?", or with "&" when `uri` already holds a
// "?", so that both queries reach the server. `uri` alone when `params` is empty.
std::string TargetWithQuery(const std::string& uri,
                            const std::map<std::string, std::string>& params);

// The body of a form-encoded request: the fields as a query string without its leading "?",
// nothing for no fields.
std::vector<char> FormBody(const std::map<std::string, std::string>& fields);
