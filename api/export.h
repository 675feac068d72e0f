// Marks what the library exports. The library is built with hidden symbol visibility, so only
// declarations that carry KUMULO_EXPORT are visible to programs that link against it.
#pragma once

#define KUMULO_EXPORT __attribute__((visibility("default")))
