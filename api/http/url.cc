/*
 * Encodes names and values for URLs, joins them into query strings, and folds Set-Cookie headers
 * into one Cookie value. Both joining functions put a separator before each pair and correct the
 * first afterwards: CreateQueryURI overwrites it, MakeCookie cuts it off.
 */
#include "api/http/url.h"

#include <cstdio>
#include <string_view>

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsCookieAttribute(std::string_view name) {
  return name == "expires" || name == "Path" || name == "Domain" || name == "Max-Age";
}

// Adds the name=value elements of one Set-Cookie value to `pairs`. Elements are separated by ";"
// and the blanks after it; an element without "=" is a flag attribute and carries no cookie.
void AddCookiePairs(std::string_view value, std::multimap<std::string, std::string>& pairs) {
  while (!value.empty()) {
    const size_t end = value.find(';');
    const std::string_view element = value.substr(0, end);
    const size_t equals = element.find('=');
    if (equals != std::string_view::npos) {
      // Split at the first "=", so "a=b=c" gives the name "a" and the value "b=c". The multimap
      // keeps repeated names.
      pairs.emplace(element.substr(0, equals), element.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  }
}

}  // namespace

std::string URLencode(const std::string& orgstr) {
  std::string out;
  out.reserve(orgstr.size() * 3);
  // Unsigned, so that byte 0xC3 formats as "%C3"; a negative char would be widened to FFFFFFC3 and
  // cut short by the buffer.
  for (unsigned char c : orgstr) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out.append(hex, 3);
    }
  }
  return out;
}

std::string CreateQueryURI(std::map<std::string, std::string> data, bool add) {
  std::string query;
  for (const auto& [name, value] : data) {
    query += '&';
    query += URLencode(name);
    query += '=';
    query += URLencode(value);
  }
  // For a=1 and b=2 the loop leaves "&a=1&b=2", which becomes "?a=1&b=2" unless the text follows
  // an existing query.
  if (!query.empty() && !add) query[0] = '?';
  return query;
}

std::string MakeCookie(std::multimap<std::string, std::string> setcookie) {
  std::multimap<std::string, std::string> pairs;
  const auto [first, last] = setcookie.equal_range("Set-Cookie");
  for (auto it = first; it != last; ++it) AddCookiePairs(it->second, pairs);

  std::string cookie;
  for (const auto& [name, value] : pairs) {
    if (IsCookieAttribute(name)) continue;
    cookie += "; ";
    cookie += name;
    cookie += '=';
    cookie += value;
  }
  return cookie.empty() ? cookie : cookie.substr(2);
}
