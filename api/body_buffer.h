// Sizing the buffer that a response body is read into. Internal.
#pragma once

#include <cstddef>
#include <vector>

// Resizes `body` to `size` bytes, keeping its content. A large body is read into memory that it
// has never touched, page by page; asking for huge pages first lets the kernel map it in far
// fewer faults, which is most of the cost of receiving a download of hundreds of MiB.
void GrowBody(std::vector<char>& body, std::size_t size);
