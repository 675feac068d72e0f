// The remote side over the service: how the API object's listings and downloads, as they cross
// the wire, become the outcomes of the remote store.
#include "diff/remote/kumulo_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/diff/remote/remote_account.h"

namespace {

using Outcome = RemoteStore::Listing::Outcome;

// Keeps the bytes of a download.
class StringSink final : public DownloadSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    bytes.append(data, size);
    return true;
  }
  std::string bytes;
};

class KumuloStoreTest : public RemoteAccount {
 protected:
  RemoteStore::Listing ListRoot() {
    testing::internal::CaptureStderr();
    RemoteStore::Listing listing = KumuloStore(*api).List("/", false);
    testing::internal::GetCapturedStderr();
    return listing;
  }

  // Downloads the files of the Vault Store at once, each named with the size to ask for, into
  // `sinks`; returns the end of each by name.
  std::map<std::string, DownloadEvent> Download(const std::map<std::string, std::int64_t>& files,
                                                std::map<std::string, StringSink>& sinks) {
    KumuloStore store(*api);
    std::map<std::uint64_t, std::string> names;
    testing::internal::CaptureStderr();
    for (const auto& [name, size] : files) {
      const std::string id = kumulo_test::EncodedName("Kumulo Vault Store/" + name);
      names[store.Queue(id, size, sinks[name])] = name;
    }
    std::map<std::string, DownloadEvent> ends;
    while (ends.size() < files.size()) {
      const std::optional<DownloadEvent> event = store.Next(std::chrono::seconds(5));
      if (!event) break;
      if (event->ended) ends[names.at(event->ticket)] = *event;
    }
    testing::internal::GetCapturedStderr();
    return ends;
  }
};

TEST_F(KumuloStoreTest, AListingIsAReplyOrSaysWhetherAnotherAttemptMayGetOne) {
  const struct {
    std::string faults;
    Outcome outcome;
    int status;
  } cases[] = {
      {"[]", Outcome::replied, 200},
      {R"([{"body": "<html></html>"}])", Outcome::replied, 200},  // the walk judges the reply
      {R"([{"status": 503}])", Outcome::again, 503},
      {R"([{"content_length": 30}])", Outcome::replied, 200},  // its text cut short
      {R"([{"status": 404}])", Outcome::refused, 404},
      {R"([{"status": 302}])", Outcome::refused, 302},
      {R"([{"status": 401}])", Outcome::refused, 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service->SetFaults(c.faults);
    const RemoteStore::Listing listing = ListRoot();
    EXPECT_EQ(listing.outcome, c.outcome);
    EXPECT_EQ(listing.status, c.status);
    EXPECT_EQ(!listing.body.empty(), c.outcome == Outcome::replied);
  }
}

TEST_F(KumuloStoreTest, TheTokenIsAcceptedUntilTheProfileRefusesIt) {
  EXPECT_TRUE(KumuloStore(*api).TokenAccepted());
  service->SetFaults(R"([{"status": 401}])");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(KumuloStore(*api).TokenAccepted());
  testing::internal::GetCapturedStderr();
}

// Files downloaded together fill their own sinks, and one that fails leaves the other alone.
TEST_F(KumuloStoreTest, DownloadsFillTheirSinksOrSayHowTheyEnded) {
  std::ofstream(service->root() / "Kumulo Vault Store" / "top.txt", std::ios::binary) << "top";
  std::map<std::string, StringSink> sinks;
  const std::map<std::string, DownloadEvent> ends =
      Download({{"docs/a.txt", 5}, {"top.txt", 3}}, sinks);
  ASSERT_EQ(ends.size(), 2u);
  for (const auto& [name, end] : ends) EXPECT_EQ(end.failure, DownloadFailure::none) << name;
  EXPECT_EQ(sinks["docs/a.txt"].bytes, "alpha");
  EXPECT_EQ(sinks["top.txt"].bytes, "top");
  const struct {
    std::string faults;
    std::int64_t size;
    DownloadFailure failure;
    int status;
  } cases[] = {
      {R"([{"match": {"path_prefix": "/v1/files/"}, "status": 404}])", 5, DownloadFailure::refused,
       404},
      {"[]", 3, DownloadFailure::changed, 0},
      {R"([{"wrong_range_length": -1}])", 5, DownloadFailure::other, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service->SetFaults(c.faults);
    std::map<std::string, StringSink> one;
    const DownloadEvent end = Download({{"docs/a.txt", c.size}}, one).at("docs/a.txt");
    EXPECT_EQ(end.failure, c.failure);
    EXPECT_EQ(end.status, c.status);
  }
}

}  // namespace
