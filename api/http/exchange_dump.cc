#include "api/http/exchange_dump.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

void WriteText(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteHeaders(const std::multimap<std::string, std::string>& headers) {
  for (const auto& [name, value] : headers) WriteText(name + ": " + value + "\n");
}

// An empty vector may hold no buffer at all, and fwrite must not be handed a null pointer.
void WriteBody(const std::vector<char>& body) {
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), stdout);
}

}  // namespace

void PrintExchange(const HttpsClient::request_data& request,
                   const HttpsClient::response_data& response) {
  WriteText(">>>>>request>>>>>\n" + request.line);
  WriteHeaders(request.headers);
  WriteText("\n");
  WriteBody(request.body);
  WriteText("\n<<<<<<Response<<<<<<\n" + response.line);
  WriteHeaders(response.headers);
  WriteText("\n");
  WriteBody(response.body);
  std::fflush(stdout);
}
