// Reading one line of the service's request log, and what the tests look up in what it read. The
// service writes each line with Python's json.dumps and these fixed members, so a few patterns read
// it without a JSON library.
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/support/service_fixture.h"

namespace kumulo_test {
namespace {

// Captures the text between the quotes with its escapes intact. A backslash takes the next
// character with it, so `\"` does not end the string. The inner group does not capture, so each
// use adds exactly one group.
const std::string kJsonString = R"re("((?:[^"\\]|\\.)*)")re";

// Four hex digits reach at most 0xFFFF, so three bytes suffice. For example, 0xE9 gives 0xC0 | 3
// and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Stays in range because `kJsonString` matches a backslash only together with a following
    // character.
    const char kind = text[++i];
    if (kind == 'u') {
      AppendUtf8(out, std::stoul(text.substr(i + 1, 4), nullptr, 16));
      // Stops on the last hex digit; the loop's own increment steps past it.
      i += 4;
    } else {
      out += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
    }
  }
  return out;
}

// `value` must have the wanted text as its first group, which comes back still escaped. Quotes
// inside logged strings are escaped, so the quoted name followed by a colon matches a key and not
// text within a value.
std::optional<std::string> OptionalMember(const std::string& line, const std::string& name,
                                          const std::string& value) {
  std::smatch found;
  if (!std::regex_search(line, found, std::regex("\"" + name + "\": " + value))) return {};
  return found[1];
}

std::string Member(const std::string& line, const std::string& name, const std::string& value) {
  if (auto found = OptionalMember(line, name, value)) return *found;
  throw std::runtime_error("request log line without \"" + name + "\": " + line);
}

// Pairs of JSON strings in `text`, `separator` between name and value.
std::vector<std::pair<std::string, std::string>> StringPairs(const std::string& text,
                                                             const std::string& separator) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::regex pair(kJsonString + separator + kJsonString);
  // Each search resumes after the previous pair. In `["A", "1"], ["B", "2"]` the brackets between
  // "1" and "B" do not fit the separator, so no pair straddles two headers.
  for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
    pairs.emplace_back(Unescape((*it)[1]), Unescape((*it)[2]));
  }
  return pairs;
}

}  // namespace

LoggedRequest ParseLogLine(const std::string& line) {
  LoggedRequest request;
  request.method = Unescape(Member(line, "method", kJsonString));
  request.target = Unescape(Member(line, "target", kJsonString));
  request.body_length = std::stoll(Member(line, "body_length", "(\\d+)"));
  const std::string status = Member(line, "status", "(\\d+|null)");
  // A null status marks a request that got no reply.
  request.status = status == "null" ? 0 : std::stoi(status);
  request.connection = std::stoi(Member(line, "connection", "(\\d+)"));
  // Captures the inner lists without the outer brackets.
  const std::string headers = Member(line, "headers", R"(\[((?:\[[^\]]*\](?:, )?)*)\])");
  request.headers = StringPairs(headers, ", ");
  const std::string member = "(?:" + kJsonString + ": " + kJsonString + "(?:, )?)*";
  // The group around `member` opens first, so it is group 1 despite the groups inside. A line
  // without a form object leaves the map empty.
  if (const auto form = OptionalMember(line, "form", "\\{(" + member + ")\\}")) {
    for (auto& [name, value] : StringPairs(*form, ": ")) request.form[name] = value;
  }
  return request;
}

std::string LoggedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    // The comparison is case-sensitive.
    if (key == name) return value;
  }
  return {};
}

// Requests sent over one reused connection collapse to a single entry, so the set's size counts
// connections.
std::set<int> Connections(const std::vector<LoggedRequest>& requests) {
  std::set<int> connections;
  for (const LoggedRequest& request : requests) connections.insert(request.connection);
  return connections;
}

std::string EncodedName(const std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int held = 0;
  // Read as unsigned, so bytes above 0x7F do not spread sign bits into `bits`. Old high bits may
  // shift out, as at most 12 are pending at once.
  for (unsigned char c : name) {
    bits = (bits << 8) | c;
    held += 8;
    while (held >= 6) out += kLetters[(bits >> (held -= 6)) & 0x3F];
  }
  // Pads the leftover bits with zeros to a full letter. "a" is 0x61: its top six bits, 24, give Y,
  // the last two become 16, Q, and padding makes "YQ==".
  if (held > 0) out += kLetters[(bits << (6 - held)) & 0x3F];
  while (out.size() % 4 != 0) out += '=';
  return out;
}

}  // namespace kumulo_test
