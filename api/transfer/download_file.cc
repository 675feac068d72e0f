#include "api/transfer/download_file.h"

#include <exception>
#include <iostream>
#include <utility>

#include "api/http/multipart_body.h"
#include "api/text.h"
#include "platform/file_replacement.h"

namespace {

// Writes the bytes into a stream, in file order.
class StreamSink final : public DownloadSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}

  bool Write(const char* data, std::size_t size) override {
    try {
      return static_cast<bool>(out_.write(data, static_cast<std::streamsize>(size)));
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  std::ostream& out_;
};

// How often the wait for the end shows progress.
constexpr std::chrono::milliseconds kProgressWait{100};

}  // namespace

DownloadEvent DownloadIntoStream(ObjectDownloads& downloads, const std::string& file_id,
                                 const std::string& token, std::int64_t size, std::ostream& out,
                                 void (*callback)(std::int64_t)) {
  StreamSink sink(out);
  const std::uint64_t ticket = downloads.Queue(file_id, size, token, sink);
  for (;;) {
    const std::optional<DownloadEvent> event = downloads.Next(kProgressWait, ticket);
    if (!event) continue;
    if (callback && (!event->ended || event->failure == DownloadFailure::none)) {
      callback(event->delivered);
    }
    if (event->ended) return *event;
  }
}

// The file is written under a temporary name and takes the place of `filename` only once the
// download succeeded, so a failed download never destroys the file it was to replace.
bool DownloadIntoFile(const std::wstring& filename,
                      const std::function<bool(std::ostream&)>& download) {
  if (filename.empty()) return download(std::cout) && std::cout.flush();
  platform::FileReplacement file(LocalFilePath(filename));
  if (!file.is_open()) {
    std::cerr << "cannot open file :" << WideChartoUTF8(filename) << std::endl;
    return false;
  }
  if (!download(file.stream())) return false;
  if (file.Commit()) return true;
  std::cerr << "cannot write file :" << WideChartoUTF8(filename) << std::endl;
  return false;
}
