// How a number's text is read (internal to the library).
#pragma once

#include <cstdint>
#include <string_view>

// The longest prefix of `text` that forms a decimal number (optional sign, digits, fraction,
// exponent), as the nearest double; 0.0 when there is none. Beyond the range of a double it gives
// plus or minus infinity, below the smallest one it gives zero of the same sign.
double ReadDoublePrefix(std::string_view text);

// The optional sign and the digits at the start of `text` as a 64-bit integer, stopping at a
// point, an exponent or any other character; 0 when there are no digits. Saturates at the limits.
int64_t ReadIntegerPrefix(std::string_view text);

// Both readings of a number's text, as ReadDoublePrefix and ReadIntegerPrefix give them.
void ReadNumber(std::string_view text, double& value, int64_t& integer);
