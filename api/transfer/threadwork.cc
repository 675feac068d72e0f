#include "api/transfer/threadwork.h"

#include <new>
#include <utility>

threadwork::threadwork(std::string url, std::string token, const ClientSettings& settings)
    : threadwork(
          std::move(url), std::move(token),
          std::unique_ptr<HttpsClient>(new HttpsClient(HttpsClient::Unconnected{}, settings)),
          settings) {}

threadwork::threadwork(std::string url, std::string token, std::unique_ptr<HttpsClient> connection,
                       const ClientSettings& settings)
    : kumulo(std::move(connection)),
      access_token(std::move(token)),
      URI(std::move(url)),
      retry_pause(settings.download_timings.retry_pause) {}

void threadwork::DoWork() {
  while (die.Held()) {
    readySlave.Wait();
    if (!die.Held() || !FetchUntilReplied()) return;
  }
}

// False when the worker is to end: stopped during a pause, out of retries, or unreachable.
bool threadwork::FetchUntilReplied() {
  for (;;) {
    switch (Fetch()) {
      case Reply::usable:
      case Reply::refused:
        retrycount = retrymax;
        readyMaster.Set();
        return true;
      case Reply::unreachable:
        unreachable = true;
        readyMaster.Set();
        return false;
      case Reply::again:
        break;
    }
    // The master sets readySlave here only to stop this worker, so the pause waits on it rather
    // than sleeping: a stop never has to wait for the pause to run out.
    readySlave.Wait(retry_pause);
    if (!die.Held()) return false;
    if (--retrycount == 0) {
      failDownload->Set();
      return false;
    }
  }
}

threadwork::Reply threadwork::Fetch() {
  kumulo->Clear();
  kumulo->request.params["access_token"] = access_token;
  kumulo->AddHeader("Range",
                    "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + len - 1));
  int result = 1;
  try {
    result = kumulo->GET(URI);
  } catch (const std::bad_alloc&) {
    // No room for this body now; the request is repeated after the pause like any failure.
  }
  exchange_complete = result == 0;
  if (result != 0) return kumulo->Unreachable() ? Reply::unreachable : Reply::again;
  const int status = kumulo->response.status;
  refused = 0;
  if (status == 200 || status == 206) {
    partial = status != 200;
    content_range = kumulo->GetResponseHeader("Content-Range");
    buf.swap(kumulo->response.body);  // handed over without a copy
    return Reply::usable;
  }
  if (HttpsClient::IsWorthRepeating(status)) return Reply::again;
  refused = status;
  return Reply::refused;
}

void threadwork::Abort() {
  aborted = true;
  if (kumulo) kumulo->Abort();
}

std::unique_ptr<HttpsClient> threadwork::ReleaseConnection() {
  if (aborted || !exchange_complete || !kumulo) return nullptr;
  return std::move(kumulo);
}

void threadwork::Dispose() {
  kumulo.reset();
  std::vector<char>().swap(buf);
  access_token.clear();
  URI.clear();
}
