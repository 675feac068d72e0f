// URL encoding, query strings and form bodies, and the Cookie header of the console sign-in.
// Internal to the library.
#pragma once

#include <map>
#include <string>

// Letters, digits and "-._~" stay, a blank becomes "+", every other byte "%XX" (upper case).
std::string URLencode(const std::string& orgstr);

// "?name=value&..." in ascending name order, both URL-encoded; with `add` the leading "?" is an
// "&" so that the text can follow an existing query. An empty map gives "".
std::string CreateQueryURI(std::map<std::string, std::string> data, bool add);

// The value of a "Cookie" request header built from the "Set-Cookie" headers among `setcookie`
// (the response headers): every name=value pair sorted by name, without the attributes expires,
// Path, Domain and Max-Age, and without elements that carry no "=". "" when there are none.
std::string MakeCookie(std::multimap<std::string, std::string> setcookie);
