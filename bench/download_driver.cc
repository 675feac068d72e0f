// Downloads remote files one after the other through one API object, each into a SHA-256 hash
// filter, as KumuloDiff's remote hashing does. Prints the digest of the last file and the seconds
// the downloads took. Exit status 1 when a sign-in or a download failed.
//
//   download_driver <authorization code> <size> < file ids, one a line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "api/client.h"
#include "diff/hash/hash_filter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_driver <code> <size> < ids\n");
    return 2;
  }
  KumuloAPI api;
  if (api.Grant_token(argv[1]) != 0) return 1;
  const std::int64_t size = std::strtoll(argv[2], nullptr, 10);
  HashResources hashing(std::int64_t{64} << 20, std::int64_t{1} << 20);
  const auto start = std::chrono::steady_clock::now();
  std::string digest;
  for (std::string id; std::getline(std::cin, id);) {
    HashFilter::hashfilter hash(HashFilter::SHA256, hashing.lanes(), hashing.download_slots());
    if (!api.DownloadFile(id, hash, size, nullptr) || !hash.flush()) {
      std::fprintf(stderr, "download of %s failed\n", id.c_str());
      return 1;
    }
    digest = hash.sha256();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("sha256=%s seconds=%.3f\n", digest.c_str(), took.count());
  return 0;
}
