// The controls of a connected socket that the HTTPS transport needs: its time-outs and the shutdown
// that interrupts a connection from another thread.
#pragma once

#include <chrono>

namespace platform {

// Makes every later receive and send on the socket `fd` fail with EAGAIN once it has waited
// `limit` without any progress; bytes that keep arriving, however slowly, never run it out. A
// limit of zero means no limit, as the system has it, and the system may round a limit up to its
// clock tick. False when the system refused either option (`fd` is no socket). Any thread.
bool SetSocketTimeouts(int fd, std::chrono::microseconds limit);

// Shuts both directions of the socket `fd` down, so that a receive or send blocked on it in
// another thread returns at once and every later one fails. The descriptor stays open: its owner
// still closes it. Safe from any thread while another uses the socket.
void ShutDownSocket(int fd);

}  // namespace platform
