// Composing requests: targets with their query, request lines, form bodies, headers, and the
// debug dump of the last exchange.
#include <cstdio>
#include <string>

#include "api/http/request_target.h"
#include "api/http/url.h"
#include "api/http_client.h"

namespace {

// Replaces the body with the encoded form minus its first character. An empty form has none to
// skip, and begin() + 1 would then pass its end.
void SetForm(HttpsClient::request_data& request,
             const std::map<std::string, std::string>& formdata) {
  const std::string form = CreateQueryURI(formdata, false);
  request.body.assign(form.begin() + (form.empty() ? 0 : 1), form.end());
}

void WriteText(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteHeaders(const std::multimap<std::string, std::string>& headers) {
  for (const auto& [name, value] : headers) WriteText(name + ": " + value + "\n");
}

// An empty vector may hold no buffer at all, and fwrite must not be handed a null pointer.
void WriteBody(const std::vector<char>& body) {
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), stdout);
}

}  // namespace

// Like the other verbs, composes the request line first, because send() takes only what `request`
// holds by then.
int HttpsClient::GET(std::string URI) {
  SetRequestLine("GET", TargetWithQuery(URI, request.params));
  return send();
}

// Unlike the overload with form data, this one leaves `request.params` out of the target and the
// body as the caller set it.
int HttpsClient::POST(std::string URI) {
  SetRequestLine("POST", std::move(URI));
  return send();
}

int HttpsClient::_DELETE(std::string URI) {
  SetRequestLine("DELETE", std::move(URI));
  return send();
}

// The two maps go different ways: `request.params` into the target, `formdata` into the body,
// replacing what was there.
int HttpsClient::POST(std::string URI, std::map<std::string, std::string> formdata) {
  SetRequestLine("POST", TargetWithQuery(URI, request.params));
  SetForm(request, formdata);
  AddHeader("Content-Type", "application/x-www-form-urlencoded");
  return send();
}

int HttpsClient::_DELETE(std::string URI, std::map<std::string, std::string> formdata) {
  SetRequestLine("DELETE", TargetWithQuery(URI, request.params));
  SetForm(request, formdata);
  AddHeader("Content-Type", "application/x-www-form-urlencoded");
  return send();
}

// Adds and never replaces: a second value under the same key is kept beside the first.
int HttpsClient::AddHeader(std::string key, std::string value) {
  request.headers.emplace(std::move(key), std::move(value));
  return 0;
}

// The key must match in exact letter case, though header names on the wire may come in any. An
// absent header and one with an empty value both give an empty string.
std::string HttpsClient::GetResponseHeader(std::string key) {
  const auto found = response.headers.find(key);
  return found == response.headers.end() ? std::string() : found->second;
}

// Resets both records, including the headers and params, which would otherwise carry over into the
// next request.
int HttpsClient::Clear() {
  request.body.clear();
  request.headers.clear();
  request.params.clear();
  request.line.clear();
  response.body.clear();
  response.headers.clear();
  response.line.clear();
  response.reason.clear();
  response.status = 0;
  return 0;
}

int HttpsClient::Print() {
  // No line break is added after `request.line`: it has to bring its own, as the headers follow it
  // directly here and on the wire.
  WriteText(">>>>>request>>>>>\n" + request.line);
  WriteHeaders(request.headers);
  WriteText("\n");
  WriteBody(request.body);
  WriteText("\n<<<<<<Response<<<<<<\n" + response.line);
  WriteHeaders(response.headers);
  WriteText("\n");
  WriteBody(response.body);
  std::fflush(stdout);
  return 0;
}
