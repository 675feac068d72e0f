// Reading the pieces of an HTTP/1.1 response: status line, header lines, body length. Internal;
// pure functions without I/O.
#pragma once

#include <cstdint>
#include <map>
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

// True for the statuses whose responses never carry a body (1xx, 204, 304).
bool StatusHasNoBody(std::int32_t status);
