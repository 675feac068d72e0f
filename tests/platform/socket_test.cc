/*
 * Checks the socket helpers on connected local pairs, so no network is needed. Timeouts are read
 * back from the kernel and also observed on a receive that gets no data; the shutdown is observed
 * from a thread that is already blocked.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Two connected stream sockets, closed when the test ends.
struct SocketPair {
  int ends[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
  ~SocketPair() {
    close(ends[0]);
    close(ends[1]);
  }
};

// Reads a timeout option back as seconds and microseconds, so 1500 ms appears as {1, 500000}.
std::pair<long, long> Option(int fd, int name) {
  timeval value{};
  socklen_t size = sizeof value;
  getsockopt(fd, SOL_SOCKET, name, &value, &size);
  return {static_cast<long>(value.tv_sec), static_cast<long>(value.tv_usec)};
}

// The kernel keeps the limits in clock ticks (a few milliseconds), so the cases are whole ticks.
TEST(SetSocketTimeouts, SetsBothDirectionsWithTheirFractionOfASecond) {
  const struct {
    std::chrono::microseconds limit;
    std::pair<long, long> expected;
  } cases[] = {{1500ms, {1, 500000}}, {180s, {180, 0}}, {20ms, {0, 20000}}, {0us, {0, 0}}};
  SocketPair pair;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.count());
    ASSERT_TRUE(platform::SetSocketTimeouts(pair.ends[0], c.limit));
    EXPECT_EQ(Option(pair.ends[0], SO_RCVTIMEO), c.expected);
    EXPECT_EQ(Option(pair.ends[0], SO_SNDTIMEO), c.expected);
  }
}

TEST(SetSocketTimeouts, AReceiveThatGetsNothingFailsAfterTheLimit) {
  SocketPair pair;
  ASSERT_TRUE(platform::SetSocketTimeouts(pair.ends[0], 200ms));
  char byte = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(recv(pair.ends[0], &byte, 1, 0), -1);
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound stays below 200 ms to allow for coarse clocks, and the upper one is wide so
  // that a busy machine still passes.
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 5s);
}

TEST(SetSocketTimeouts, FailsOnADescriptorThatIsNoSocket) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // A pipe is an open, valid descriptor, so only its not being a socket can cause the failure.
  EXPECT_FALSE(platform::SetSocketTimeouts(pipe_ends[0], 1s));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(ShutDownSocket, EndsAReceiveBlockedInAnotherThreadAndEveryLaterOne) {
  SocketPair pair;
  auto blocked = std::async(std::launch::async, [&] {
    char byte = 0;
    return recv(pair.ends[0], &byte, 1, 0);
  });
  // Still waiting after 200 ms, the receive is taken to be blocked, so the shutdown has to wake
  // it.
  EXPECT_EQ(blocked.wait_for(200ms), std::future_status::timeout);
  platform::ShutDownSocket(pair.ends[0]);
  ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
  // A receive returns 0 at the end of the stream, not -1 as on a timeout, and the later one gets
  // the same without waiting.
  EXPECT_EQ(blocked.get(), 0);
  char byte = 0;
  EXPECT_EQ(recv(pair.ends[0], &byte, 1, 0), 0);
}

}  // namespace
