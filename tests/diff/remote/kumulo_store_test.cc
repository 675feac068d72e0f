// The remote side over the service: how the API object's listings and downloads, as they cross
// the wire, become the outcomes of the remote store.
#include "diff/remote/kumulo_store.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/diff/remote/remote_account.h"

namespace {

using Outcome = RemoteStore::Listing::Outcome;
using Download = RemoteStore::Download;

class KumuloStoreTest : public RemoteAccount {
 protected:
  RemoteStore::Listing ListRoot() {
    testing::internal::CaptureStderr();
    RemoteStore::Listing listing = KumuloStore(*api).List("/", false);
    testing::internal::GetCapturedStderr();
    return listing;
  }

  // Downloads the account's "Kumulo Vault Store/docs/a.txt" ("alpha") as `size` bytes.
  RemoteStore::Fetched FetchAlpha(std::int64_t size, std::string& bytes,
                                  std::vector<std::int64_t>& progress) {
    std::stringstream sink;
    testing::internal::CaptureStderr();
    const RemoteStore::Fetched fetched =
        KumuloStore(*api).Fetch(kumulo_test::EncodedName("Kumulo Vault Store/docs/a.txt"), size,
                                sink, [&](std::int64_t done) { progress.push_back(done); });
    testing::internal::GetCapturedStderr();
    bytes = sink.str();
    return fetched;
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
      {R"([{"content_length": 30}])", Outcome::again, 200},  // cut short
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
    EXPECT_EQ(listing.reply != nullptr, c.outcome == Outcome::replied);
  }
}

TEST_F(KumuloStoreTest, TheTokenIsAcceptedUntilTheProfileRefusesIt) {
  EXPECT_TRUE(KumuloStore(*api).TokenAccepted());
  service->SetFaults(R"([{"status": 401}])");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(KumuloStore(*api).TokenAccepted());
  testing::internal::GetCapturedStderr();
}

TEST_F(KumuloStoreTest, ADownloadFillsTheSinkOrSaysHowItEnded) {
  std::string bytes;
  std::vector<std::int64_t> progress;
  EXPECT_EQ(FetchAlpha(5, bytes, progress).outcome, Download::complete);
  EXPECT_EQ(bytes, "alpha");
  EXPECT_EQ(progress.back(), 5);
  const struct {
    std::string faults;
    std::int64_t size;
    Download outcome;
    int status;
  } cases[] = {
      {R"([{"match": {"path_prefix": "/v1/files/"}, "status": 404}])", 5, Download::refused, 404},
      {"[]", 3, Download::changed, 0},
      {R"([{"wrong_range_length": -1}])", 5, Download::failed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service->SetFaults(c.faults);
    const RemoteStore::Fetched fetched = FetchAlpha(c.size, bytes, progress);
    EXPECT_EQ(fetched.outcome, c.outcome);
    EXPECT_EQ(fetched.status, c.status);
  }
}

}  // namespace
