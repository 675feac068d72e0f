// Reading the pieces of an HTTP/1.1 response: status line, header lines, body framing. Internal;
// pure functions without I/O.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Takes the status code from the three characters at index 9 and the reason from index 13 to the
// end. A code that is not three digits leaves `status` as it was. False, with nothing changed, when
// the line is shorter than 13 characters and so cannot be a status line.
bool ParseStatusLine(const std::string& line, std::int32_t& status, std::string& reason);

// Name and value of one header line: the name is the text before the first ":", the value the
// text after it without the blanks that follow the colon and without the line end. A line
// without ":" is all name.
std::pair<std::string, std::string> SplitHeaderLine(std::string_view line);

// The body length announced by the first "Content-Length" header, its name compared without
// regard to letter case: the value's leading decimal digits. -1 when there is no such header or
// its value does not start with a digit or does not fit in 63 bits.
std::int64_t AnnouncedLength(const std::multimap<std::string, std::string>& headers);

// How the body of a response is delimited.
enum class BodyFraming {
  none,           // the status never carries a body (1xx, 204, 304)
  length,         // by the length that AnnouncedLength() gives
  chunked,        // by chunks ("Transfer-Encoding: chunked")
  end_of_stream,  // by the end of the stream (neither a transfer coding nor a usable length)
  unsupported,    // by a transfer coding this client never asks for: no body can be taken from it
};

// The framing of a response with `status` and `headers`. "Transfer-Encoding" (name in any letter
// case, every such header counted) outranks "Content-Length"; it must name "chunked" alone, in
// any letter case and between any blanks, else the framing is unsupported.
BodyFraming FramingOf(std::int32_t status, const std::multimap<std::string, std::string>& headers);

// The size of a chunk from its size line: hexadecimal digits, then blanks and an extension (from
// ";" on, ignored) may follow before the line end. Nothing when the line does not start with a
// digit, holds anything else or names a size beyond 63 bits.
std::optional<std::uint64_t> ChunkSize(std::string_view line);
