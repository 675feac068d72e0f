/*
 * Reads a line through a pseudo-terminal, with the test typing on the master end while a thread
 * reads from the slave end. Echo is watched through the terminal settings, and the master's output
 * shows whether the typed text was displayed.
 */
#include "platform/hidden_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ext/stdio_filebuf.h>
#include <sstream>
#include <thread>

namespace {

bool Echoes(int fd) {
  termios settings{};
  tcgetattr(fd, &settings);
  return settings.c_lflag & ECHO;
}

std::string Drain(int fd) {
  std::string text;
  char chunk[256];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  return text;
}

TEST(ReadHiddenLine, TerminalDoesNotShowTheLineAndEchoesAgainAfterwards) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_TRUE(Echoes(slave));
  // The buffer closes the descriptor it is given, so it gets a duplicate and slave stays usable
  // until the end.
  __gnu_cxx::stdio_filebuf<char> slave_buffer(dup(slave), std::ios::in);
  std::istream in(&slave_buffer);

  std::string line;
  bool read = false;
  // The read blocks until a line arrives, so it needs its own thread.
  std::thread reader([&] { read = platform::ReadHiddenLine(in, slave, line); });
  // Type only once echo is off: the terminal echoes when input arrives.
  for (int i = 0; i < 500 && Echoes(slave); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(write(master, "s3cret pass\n", 12), 12);
  reader.join();

  EXPECT_TRUE(read);
  EXPECT_EQ(line, "s3cret pass");
  EXPECT_TRUE(Echoes(slave));
  // Without this, Drain would block once the output is used up.
  fcntl(master, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(Drain(master).find("s3cret"), std::string::npos);
  close(slave);
  close(master);
}

TEST(ReadHiddenLine, InputThatIsNoTerminalIsReadAsItIs) {
  std::istringstream in("pass word\nnext\n");
  std::string line;
  EXPECT_TRUE(platform::ReadHiddenLine(in, -1, line));
  EXPECT_EQ(line, "pass word");
  std::istringstream empty("");
  EXPECT_FALSE(platform::ReadHiddenLine(empty, -1, line));
}

}  // namespace
