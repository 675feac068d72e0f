// Reads a listing reply from a file and parses it with the library's reader, as a client does
// with a reply body; prints the number of entries and their total size as a check.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "api/client.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: json_parse FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "json_parse: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string text(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto reply = jsonitem::Create(std::move(text));
  const auto items = (*(*reply)["result"])["items"];
  int64_t total_size = 0;
  for (int i = 0; i < static_cast<int>(items->size()); ++i) {
    total_size += (*(*items)[i])["size"]->GetInteger();
  }
  std::printf("%" PRIu64 " entries, %" PRId64 " bytes\n", items->size(), total_size);
  return 0;
}
