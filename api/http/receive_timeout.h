// How long a connection waits for the service to take or send the next bytes before the exchange
// fails. Internal: users always get the build's setting; test drivers that link the library's
// objects shorten it in-process before the first connection opens.
#pragma once

#include <chrono>

#include "api/build_settings.h"

// Read by every connection when it connects; set it before, from the thread that starts the run.
inline std::chrono::milliseconds receive_timeout{
    std::chrono::seconds(build_settings::receive_timeout_seconds)};
