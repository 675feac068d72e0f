// The test builds of KumuloDiff connect to the port that an environment variable names, so that
// each end-to-end test runs the program against a service of its own on a free port, side by side
// with other tests. The program that users run never reads it.
#pragma once

inline constexpr char kTestPortVariable[] = "KUMULODIFF_TEST_PORT";

// The port that KUMULODIFF_TEST_PORT names. Without it, or with something that is not a port,
// the process ends with status 125 and a message: a test build never falls back to the build's
// port, where a service of someone else's may listen.
int TestPort();
