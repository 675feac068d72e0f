/*
 * Turns the lines HttpsClient has read into the status, headers and body length that frame a
 * response. ReadBody asks StatusHasNoBody first, so a 304 announcing a length waits for no bytes;
 * a length of -1 makes it read until the stream ends.
 */
#include "api/http_framing.h"

#include <strings.h>

#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view WithoutLineEnd(std::string_view line) {
  // LF goes first because CR stands before it; a bare LF is accepted too.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::int64_t LeadingDecimal(std::string_view text) {
  if (text.empty() || !IsDigit(text.front())) return -1;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (char c : text) {
    if (!IsDigit(c)) break;
    const int digit = c - '0';
    // Checked before multiplying, since signed overflow is undefined: 922337203685477580 may take
    // a final 7, but 8 gives -1.
    if (value > (kMax - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

bool ParseStatusLine(const std::string& line, std::int32_t& status, std::string& reason) {
  // substr(13) throws on anything shorter; at exactly 13 the reason is empty.
  if (line.size() < 13) return false;
  const std::string_view code = std::string_view(line).substr(9, 3);
  if (IsDigit(code[0]) && IsDigit(code[1]) && IsDigit(code[2])) {
    status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  }
  reason = line.substr(13);
  return true;
}

std::pair<std::string, std::string> SplitHeaderLine(std::string_view line) {
  line = WithoutLineEnd(line);
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {std::string(line), std::string()};
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return {std::string(line.substr(0, colon)), std::string(value)};
}

std::int64_t AnnouncedLength(const std::multimap<std::string, std::string>& headers) {
  // Header names are case-insensitive on the wire; a length sent as "content-length" must frame
  // the body too, or a kept-alive connection would be read until the server gives up on it.
  for (const auto& [name, value] : headers) {
    // The map orders names by bytes, so "Content-Length" is met before "content-length", whichever
    // arrived first.
    if (strcasecmp(name.c_str(), "Content-Length") == 0) return LeadingDecimal(value);
  }
  return -1;
}

bool StatusHasNoBody(std::int32_t status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}
