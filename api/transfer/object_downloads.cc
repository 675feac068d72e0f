#include "api/transfer/object_downloads.h"

#include <algorithm>
#include <iostream>

namespace {

// How far ahead of the bytes a file's sink has taken its ranges may be asked for, in ranges, and
// how many ranges fetched ahead may wait for the bytes before them, all files together: enough
// for ten connections to stay busy on one file while its first range is on its way, and a bound
// on memory that does not grow with the file or the number of files.
constexpr std::int64_t kRangesAhead = 12;

bool FileIdIsValid(const std::string& id) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=";
  return !id.empty() && id.find_first_not_of(kAlphabet) == std::string::npos;
}

}  // namespace

EngineSettings EngineSettingsOf(const ClientSettings& settings) {
  const DownloadTimings& timings = settings.download_timings;
  EngineSettings engine;
  engine.connections = static_cast<std::size_t>(std::max(settings.download_limit, 1));
  engine.range_size = std::max<std::int64_t>(settings.download_range_size, 1);
  engine.window = kRangesAhead * engine.range_size;
  engine.waiting_bytes = kRangesAhead * engine.range_size;
  engine.retry_pause = timings.retry_pause;
  engine.silence = timings.silence;
  engine.slowest_rate = timings.slowest_rate;
  return engine;
}

ObjectDownloads::ObjectDownloads(const ClientSettings& settings)
    : connections_(settings, static_cast<std::size_t>(std::max(settings.download_limit, 1))),
      engine_(EngineSettingsOf(settings), connections_) {}

std::uint64_t ObjectDownloads::Queue(const std::string& file_id, std::int64_t size,
                                     const std::string& token, DownloadSink& sink) {
  connections_.SetToken(token);
  if (size >= 0 && !FileIdIsValid(file_id)) {
    std::cerr << "Invalid File id" << std::endl;
    return engine_.Queue("", size, sink);
  }
  return engine_.Queue(file_id, size, sink);
}
