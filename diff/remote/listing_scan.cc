#include "diff/remote/listing_scan.h"

#include <bit>
#include <climits>
#include <cstring>

#include "platform/utf8.h"

namespace {

// Texts are looked at a word of eight bytes at a time where they are long enough.
constexpr std::ptrdiff_t kWordBytes = sizeof(std::uint64_t);
constexpr std::uint64_t kHighBits = 0x8080808080808080;  // the high bit of each byte of a word

std::uint64_t WordAt(const void* p) {
  std::uint64_t word;
  std::memcpy(&word, p, kWordBytes);
  return word;
}

// The first '"' or '\\' from `p` on, or `end` when there is none, a word at a time: a byte equal
// to the one sought becomes zero when the two are xor-ed, and the lowest zero byte of a word sets
// the lowest high bit of (x - 0x01...) & ~x & 0x80..., whatever the bytes above it do.
const char* FindQuoteOrBackslash(const char* p, const char* end) {
  static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kQuotes = kOnes * '"', kBackslashes = kOnes * '\\';
  for (; end - p >= kWordBytes; p += kWordBytes) {
    const std::uint64_t word = WordAt(p);
    const std::uint64_t quotes = word ^ kQuotes, backslashes = word ^ kBackslashes;
    const std::uint64_t found =
        (((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes)) & kHighBits;
    if (found != 0) return p + std::countr_zero(found) / CHAR_BIT;
  }
  while (p != end && *p != '"' && *p != '\\') ++p;
  return p;
}

// Steps through well-formed JSON. Every Read and Skip returns false where the text is not
// well-formed JSON or is declined; the scan then ends without further reading.
class Scanner {
 public:
  Scanner(std::string_view text, std::size_t at)
      : begin_(text.data()), at_(text.data() + at), end_(text.data() + text.size()) {}

  std::size_t offset() const { return static_cast<std::size_t>(at_ - begin_); }
  bool AtEnd() {
    SkipWhitespace();
    return at_ == end_;
  }
  bool Peek(char c) {
    SkipWhitespace();
    return at_ != end_ && *at_ == c;
  }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++at_;
    return true;
  }

  // The members of the object that begins here: `member(key)` reads each value.
  template <class ReadValue>
  bool ReadObject(ReadValue&& member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string_view key;
      if (!ReadKey(key) || !member(key)) return false;
    } while (Take(','));
    return Take('}');
  }

  // A string's bytes between its quotes, as they are; `escaped` when they hold a backslash.
  bool ReadString(std::string_view& bytes, bool& escaped);
  // Whether a number begins here.
  bool PeekNumber() {
    SkipWhitespace();
    return at_ != end_ && (*at_ == '-' || (*at_ >= '0' && *at_ <= '9'));
  }
  // A number's text, and its value when it is written as a whole number of up to 15 digits, each
  // exact in a double (-1 for any other number).
  bool ReadNumber(std::string_view& text, std::int64_t& natural);
  // Any value, however deeply nested (with a stack of its own, not by recursion); `type` is its
  // kind as jsonitem::type codes it.
  bool SkipValue(int& type);
  bool SkipValue() {
    int type;
    return SkipValue(type);
  }

 private:
  bool ReadKey(std::string_view& key);
  bool SkipKey() {
    std::string_view key;
    return ReadKey(key);
  }
  bool SkipScalar(int& type);
  bool SkipLiteral(std::string_view word);
  void SkipDigits() {
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
  }
  bool SkipSomeDigits() {
    const char* first = at_;
    SkipDigits();
    return at_ != first;
  }
  // Every step looks for whitespace first, and mostly finds none: one comparison tells, as every
  // whitespace byte is at most the space.
  void SkipWhitespace() {
    while (at_ != end_ && static_cast<unsigned char>(*at_) <= ' ' &&
           (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) {
      ++at_;
    }
  }

  const char* begin_;
  const char* at_;
  const char* end_;
};

// A backslash takes the character after it, as the library's reader reads strings.
bool Scanner::ReadString(std::string_view& bytes, bool& escaped) {
  if (!Take('"')) return false;
  escaped = false;
  const char* p = FindQuoteOrBackslash(at_, end_);
  while (p != end_ && *p == '\\') {
    escaped = true;
    if (end_ - p <= 2) return false;  // no closing quote can follow
    p = FindQuoteOrBackslash(p + 2, end_);
  }
  if (p == end_) return false;
  bytes = {at_, static_cast<std::size_t>(p - at_)};
  at_ = p + 1;
  return true;
}

// The library's reader reads a key's bytes up to the next quote, escapes included: only a key
// without a backslash reads the same in both.
bool Scanner::ReadKey(std::string_view& key) {
  bool escaped;
  return ReadString(key, escaped) && !escaped && Take(':');
}

bool Scanner::ReadNumber(std::string_view& text, std::int64_t& natural) {
  constexpr std::ptrdiff_t kExactDigits = 15;
  SkipWhitespace();
  const char* start = at_;
  if (at_ != end_ && *at_ == '-') ++at_;
  if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
  // The digits are valued as they are passed, most numbers of a listing being whole; past 64 bits
  // the value wraps, and is then not used.
  std::uint64_t value = static_cast<std::uint64_t>(*at_ - '0');
  if (*at_++ != '0') {
    for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_) value = value * 10 + (*at_ - '0');
  }
  bool whole = *start != '-' && at_ - start <= kExactDigits;
  if (at_ != end_ && *at_ == '.') {
    whole = false;
    ++at_;
    if (!SkipSomeDigits()) return false;
  }
  if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
    whole = false;
    ++at_;
    if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
    if (!SkipSomeDigits()) return false;
  }
  text = {start, static_cast<std::size_t>(at_ - start)};
  natural = whole ? static_cast<std::int64_t>(value) : -1;
  return true;
}

bool Scanner::SkipLiteral(std::string_view word) {
  if (static_cast<std::size_t>(end_ - at_) < word.size() ||
      std::memcmp(at_, word.data(), word.size()) != 0) {
    return false;
  }
  at_ += word.size();
  return true;
}

// The first character tells the kind: the numbers of a listing go straight to ReadNumber.
bool Scanner::SkipScalar(int& type) {
  SkipWhitespace();
  std::string_view text;
  bool escaped;
  std::int64_t natural;
  switch (at_ == end_ ? '\0' : *at_) {
    case '"':
      type = 1;
      return ReadString(text, escaped);
    case 't':
      type = 3;
      return SkipLiteral("true");
    case 'f':
      type = 3;
      return SkipLiteral("false");
    case 'n':
      type = 0;
      return SkipLiteral("null");
    default:
      type = 2;
      return ReadNumber(text, natural);
  }
}

bool Scanner::SkipValue(int& type) {
  if (!Peek('{') && !Peek('[')) return SkipScalar(type);  // most values: no containers to follow
  std::string open;  // the closing character of each container open within the value
  type = 4;
  for (;;) {
    if (Peek('{') || Peek('[')) {
      open.push_back(*at_++ == '{' ? '}' : ']');
      if (!Take(open.back())) {
        if (open.back() == '}' && !SkipKey()) return false;
        continue;  // to the container's first value
      }
      open.pop_back();
    } else if (int scalar; !SkipScalar(scalar)) {
      return false;
    }
    // After a value: the containers it ends, then the next member of the innermost open one.
    while (!open.empty() && Take(open.back())) open.pop_back();
    if (open.empty()) return true;
    if (!Take(',') || (open.back() == '}' && !SkipKey())) return false;
  }
}

// No two of kEntryKeys have both their length and their first byte in common.
constexpr bool LengthAndFirstByteTellKeysApart() {
  for (int i = 0; i < kEntryMembers; ++i) {
    for (int j = i + 1; j < kEntryMembers; ++j) {
      if (kEntryKeys[i].size() == kEntryKeys[j].size() && kEntryKeys[i][0] == kEntryKeys[j][0]) {
        return false;
      }
    }
  }
  return true;
}
static_assert(LengthAndFirstByteTellKeysApart());

// Which of kEntryKeys `key` is; -1 for any other key. Every key of every entry passes here: the
// length and the first byte find the one key it can be, and a single comparison decides.
int EntryKeyIndex(std::string_view key) {
  for (int i = 0; i < kEntryMembers; ++i) {
    const std::string_view candidate = kEntryKeys[i];
    if (key.size() == candidate.size() && key[0] == candidate[0]) {
      return key == candidate ? i : -1;
    }
  }
  return -1;
}

bool ReadItems(Scanner& scanner, std::string_view text, const EachEntry& each) {
  if (!scanner.Take('[')) return false;
  if (scanner.Take(']')) return true;
  ScannedEntry entry;
  do {
    if (!scanner.Peek('{')) return false;
    std::size_t at = scanner.offset();
    if (!entry.Read(text, at)) return false;
    each(entry);
    scanner = Scanner(text, at);
  } while (scanner.Take(','));
  return scanner.Take(']');
}

// Reads the object under `key` with `read`, declining a key read twice.
template <class Read>
bool ReadOnce(bool& seen, Read&& read) {
  if (seen) return false;
  seen = true;
  return read();
}

}  // namespace

bool ScanListingEntries(std::string_view text, const EachEntry& each) {
  Scanner scanner(text, 0);
  bool result = false, items = false;
  const bool read = scanner.ReadObject([&](std::string_view key) {
    if (key != "result") return scanner.SkipValue();
    return ReadOnce(result, [&] {
      return scanner.ReadObject([&](std::string_view key) {
        if (key != "items") return scanner.SkipValue();
        return ReadOnce(items, [&] { return ReadItems(scanner, text, each); });
      });
    });
  });
  return read && items && scanner.AtEnd();
}

bool ScannedEntry::Read(std::string_view text, std::size_t& at) {
  Scanner scanner(text, at);
  for (Member& member : members_) member = Member();
  bool seen[kEntryMembers] = {};
  const bool read = scanner.ReadObject([&](std::string_view key) {
    const int index = EntryKeyIndex(key);
    if (index < 0) return scanner.SkipValue();
    if (seen[index]) return false;
    seen[index] = true;
    Member& member = members_[index];
    if (scanner.Peek('"')) {
      member.type = 1;
      return scanner.ReadString(member.text, member.escaped);
    }
    if (scanner.PeekNumber()) {
      member.type = 2;
      return scanner.ReadNumber(member.text, member.natural);
    }
    return scanner.SkipValue(member.type);
  });
  at = scanner.offset();
  return read;
}

namespace {

// Well-formed UTF-8 converts to wide text and back unchanged. Paths and identifiers are mostly
// ASCII, passed a word at a time while they are.
bool IsWellFormedUtf8(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p != end) {
    if (end - p >= kWordBytes && (WordAt(p) & kHighBits) == 0) {
      p += kWordBytes;
      continue;
    }
    char32_t code;
    if (*p < 0x80) {
      ++p;
    } else if (!platform::DecodeUtf8(p, end, code)) {
      return false;
    }
  }
  return true;
}

// The library's own reading of a scalar's text: the few strings with escapes and the numbers that
// are not short whole numbers are read exactly as its reader reads them inside a reply.
std::shared_ptr<jsonitem> LibraryReading(std::string_view text) {
  return jsonitem::Create(std::string(text));
}

}  // namespace

std::wstring ScannedEntry::Text(EntryMember name) const {
  const Member& member = Value(name);
  if (member.type != 1) return {};
  if (!member.escaped) return UTF8toWideChar(std::string(member.text));
  return LibraryReading("\"" + std::string(member.text) + '"')->GetString();
}

std::string ScannedEntry::Utf8(EntryMember name) const {
  const Member& member = Value(name);
  if (member.type == 1 && !member.escaped && IsWellFormedUtf8(member.text)) {
    return std::string(member.text);
  }
  return ListingEntry::Utf8(name);
}

std::int64_t ScannedEntry::Integer(EntryMember name) const {
  const Member& member = Value(name);
  if (member.type != 2) return 0;
  return member.natural >= 0 ? member.natural : LibraryReading(member.text)->GetInteger();
}

double ScannedEntry::Number(EntryMember name) const {
  const Member& member = Value(name);
  if (member.type != 2) return 0.0;
  return member.natural >= 0 ? static_cast<double>(member.natural)
                             : LibraryReading(member.text)->GetDouble();
}
