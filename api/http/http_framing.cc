/*
 * Interprets the text of a response head and decides how its body is delimited. SplitHeaderLine()
 * yields the name and value pairs that FramingOf() later searches, together with the status from
 * ParseStatusLine(). For a chunked body, ChunkSize() then decodes each size line. Numbers are
 * bounded to 63 bits before they grow, so a size fits a signed 64-bit integer.
 */
#include "api/http/http_framing.h"

#include <strings.h>

#include <algorithm>
#include <limits>

namespace {

using Headers = std::multimap<std::string, std::string>;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr char kBlanks[] = " \t";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sizes are compared first because strncasecmp gets one length for both views, which need not
// be null-terminated.
bool SameText(std::string_view text, std::string_view other) {
  return text.size() == other.size() && strncasecmp(text.data(), other.data(), text.size()) == 0;
}

// LF goes before CR, the reverse of their order on the wire; a line ending in LF alone is accepted
// too.
std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view WithoutBlanks(std::string_view text) {
  // For text of blanks only, the first search gives npos and min() cuts the whole view; the second
  // search then finds nothing either, and npos + 1 wraps to 0, which removes nothing more.
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  text.remove_suffix(text.size() - (text.find_last_not_of(kBlanks) + 1));
  return text;
}

std::int64_t LeadingDecimal(std::string_view text) {
  if (text.empty() || !IsDigit(text.front())) return -1;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    const int digit = c - '0';
    // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a digit
    // 7 still fits and gives exactly kMax, while an 8 is refused.
    if (value > (kMax - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

// Every coding named by every "Transfer-Encoding" header, all together, must be "chunked" once.
// Anything else (a compression, "chunked" twice, an empty list) leaves no body this client can
// read: taking the bytes raw would hand over something that is not the body.
bool NamesChunkedAlone(const Headers& headers) {
  int codings = 0;
  bool all_chunked = true;
  for (const auto& [name, value] : headers) {
    if (!SameText(name, "Transfer-Encoding")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      const std::string_view coding = WithoutBlanks(rest.substr(0, comma));
      // The last coding has no comma after it, so the step past the comma is capped at what is
      // left.
      rest.remove_prefix(std::min(comma + 1, rest.size()));
      // Empty list elements don't count: "chunked," names one coding, "chunked, chunked" two.
      if (coding.empty()) continue;
      ++codings;
      all_chunked = all_chunked && SameText(coding, "chunked");
    }
  }
  return codings == 1 && all_chunked;
}

bool HasTransferEncoding(const Headers& headers) {
  for (const auto& header : headers) {
    if (SameText(header.first, "Transfer-Encoding")) return true;
  }
  return false;
}

}  // namespace

bool ParseStatusLine(const std::string& line, std::int32_t& status, std::string& reason) {
  // In "HTTP/1.1 200 OK" the code is at 9 to 11 and the reason starts at 13. `reason` keeps the
  // line end if `line` has one.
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

std::int64_t AnnouncedLength(const Headers& headers) {
  // Header names are case-insensitive on the wire; a length sent as "content-length" must frame
  // the body too, or a kept-alive connection would be read until the server gives up on it.
  for (const auto& [name, value] : headers) {
    // A loop instead of find(), because the map orders its keys by exact letter case.
    if (SameText(name, "Content-Length")) return LeadingDecimal(value);
  }
  return -1;
}

BodyFraming FramingOf(std::int32_t status, const Headers& headers) {
  // The status is judged before the headers: a 304 may state a Content-Length, and waiting for
  // those bytes would stall the connection.
  if ((status >= 100 && status < 200) || status == 204 || status == 304) return BodyFraming::none;
  if (HasTransferEncoding(headers)) {
    return NamesChunkedAlone(headers) ? BodyFraming::chunked : BodyFraming::unsupported;
  }
  return AnnouncedLength(headers) >= 0 ? BodyFraming::length : BodyFraming::end_of_stream;
}

std::optional<std::uint64_t> ChunkSize(std::string_view line) {
  line = WithoutLineEnd(line);
  std::uint64_t size = 0;
  std::size_t digits = 0;
  for (; digits < line.size() && HexDigit(line[digits]) >= 0; ++digits) {
    // kMax >> 4 is the largest value that can take one more digit: times 16 plus 15 it is exactly
    // kMax. Leading zeros never trip this.
    if (size > static_cast<std::uint64_t>(kMax) >> 4) return std::nullopt;
    size = size * 16 + static_cast<std::uint64_t>(HexDigit(line[digits]));
  }
  const std::string_view rest = WithoutBlanks(line.substr(digits));
  // "1A;x" gives 26; "1A x" is refused, as is a line without digits.
  if (digits == 0 || !(rest.empty() || rest.front() == ';')) return std::nullopt;
  return size;
}
