// Fetches one target with a single GET through HttpsClient and prints the bytes received and the
// seconds taken, connection set-up included. Exit status 1 when no 200 reply of the expected
// size arrived.
//
//   https_get <target> <expected-bytes>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/client.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: https_get <target> <expected-bytes>\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  HttpsClient client;
  const int result = client.GET(argv[1]);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::size_t expected = std::strtoull(argv[2], nullptr, 10);
  std::printf("bytes=%zu seconds=%.3f\n", client.response.body.size(), took.count());
  if (result != 0 || client.response.status != 200 || client.response.body.size() != expected) {
    std::fprintf(stderr, "result %d, status %d, %zu bytes instead of %zu\n", result,
                 client.response.status, client.response.body.size(), expected);
    return 1;
  }
  return 0;
}
