// The API object's upload against the local service: the target it posts to, what it writes to
// standard error, and what the service stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "api/auth/token_file.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "tests/api/transfer/download_data.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

namespace {

using kumulo_test::ChunkDigests;
using kumulo_test::EncodedName;
using kumulo_test::kMiB;
using kumulo_test::progress;
using kumulo_test::RecordProgress;

// The spaces make the plain folder name differ from its encoded form, so a mix-up of the two shows
// in the target or in the stored path.
constexpr char kVaultFolder[] = "Kumulo Vault Store";
const std::string kTokenQuery = "?access_token=test%2Ftoken%2Bfor%3Dclients";

class UploadFile : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(service.root() / kVaultFolder);
    SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
    api = MakeKumuloAPI(kumulo_test::SettingsFor(service));
    // The progress record lives outside the fixture, so entries left by an earlier upload would
    // break the exact comparison of the sequence.
    progress.clear();
  }

  // Uploads and keeps what went to standard error in `errors`.
  bool Upload(const std::function<bool(KumuloAPI&)>& call) {
    testing::internal::CaptureStderr();
    const bool done = call(*api);
    errors = testing::internal::GetCapturedStderr();
    return done;
  }

  std::filesystem::path Local(const std::string& name, std::int64_t size) const {
    kumulo_test::WriteMarkedFile(service.scratch() / name, size);
    return service.scratch() / name;
  }

  // Declared before cwd, which is built from service.scratch(); members are destroyed in reverse,
  // so cwd goes before the service.
  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
  std::unique_ptr<KumuloAPI> api;
  std::string errors;
};

TEST_F(UploadFile, A70MiBFileIsStoredIdentically) {
  const std::filesystem::path source = Local("big.bin", 70 * kMiB);
  const std::string vault = "/" + EncodedName(kVaultFolder);
  ASSERT_TRUE(Upload([&](KumuloAPI& a) {
    return a.UploadFile(vault, UTF8toWideChar(source.string()), RecordProgress);
  })) << errors;
  EXPECT_EQ(errors, "upload....transfer finished,done\n");
  // The positive entries are the bytes still to send and fall by 32 MiB: 70, then 70 - 32 = 38,
  // then 38 - 32 = 6. The negative ones are markers around them, with -2 after the last piece.
  EXPECT_EQ(progress, (std::vector<std::int64_t>{-1, -5, 70 * kMiB, 38 * kMiB, 6 * kMiB, -2}));
  EXPECT_EQ(ChunkDigests(service.root() / kVaultFolder / "big.bin"), ChunkDigests(source));
  EXPECT_EQ(service.Requests().back().target, "/v1/files" + vault + "/" + kTokenQuery);
  EXPECT_TRUE(api->request.uri.empty()) << "the token stays in the request record";
}

TEST_F(UploadFile, TheFolderPathGetsALeadingSlashAndEmptyIsTheRoot) {
  const std::string name = Local("a b.txt", 1000).string();
  const std::string vault = EncodedName(kVaultFolder);
  // With an empty folder the added slash and the closing one meet, giving /v1/files//. The second
  // and third cases differ in the leading slash yet expect one target: a slash is added when
  // absent and not doubled when present.
  const struct {
    std::function<bool(KumuloAPI&)> call;
    std::string target;
    std::filesystem::path stored;
  } cases[] = {
      {[&](KumuloAPI& a) { return a.UploadFile("", UTF8toWideChar(name), nullptr); }, "/v1/files//",
       "a b.txt"},
      {[&](KumuloAPI& a) { return a.UploadFile(vault, UTF8toWideChar(name), RecordProgress); },
       "/v1/files/" + vault + "/", std::filesystem::path(kVaultFolder) / "a b.txt"},
      {[&](KumuloAPI& a) {
         return a.UploadFile(UTF8toWideChar("/" + vault), UTF8toWideChar(name));
       },
       "/v1/files/" + vault + "/", std::filesystem::path(kVaultFolder) / "a b.txt"},
  };
  for (const auto& c : cases) {
    // The last two cases store to the same path, so without the removal the file from the second
    // would satisfy the existence check of the third.
    std::filesystem::remove(service.root() / c.stored);
    EXPECT_TRUE(Upload(c.call)) << errors;
    EXPECT_EQ(service.Requests().back().target, c.target + kTokenQuery);
    EXPECT_TRUE(std::filesystem::exists(service.root() / c.stored)) << c.stored;
  }
}

TEST_F(UploadFile, FailuresStartALineOfTheirOwn) {
  const std::string reserved = Local(".upload-mine", 10).string();
  const std::string fine = Local("fine.txt", 10).string();
  // The newline before "UploadFile failed" ends the line of dots. A missing file fails before any
  // request; the 401 fault costs five requests and no "transfer finished"; the reserved name is
  // refused after the transfer, so the service's answer follows the failure line.
  const struct {
    std::string faults, file, errors;
    std::size_t requests;
  } cases[] = {
      {"[]", (service.scratch() / "missing.txt").string(), "upload.\nUploadFile failed\n", 0},
      {R"([{"reject_continue": 401}])", fine, "upload.\nUploadFile failed\n", 5},
      {"[]", reserved,
       "upload..transfer finished,\nUploadFile failed\n"
       "{\"error\": {\"code\": 400, \"message\": \"'.upload-mine' is reserved by the service\"}}\n",
       1},
  };
  for (const auto& c : cases) {
    service.SetFaults(c.faults);
    // The request log runs on from case to case, so the count is taken as a difference.
    const std::size_t before = service.Requests().size();
    EXPECT_FALSE(Upload([&](KumuloAPI& a) {
      return a.UploadFile("", UTF8toWideChar(c.file), nullptr);
    })) << c.file;
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(service.Requests().size() - before, c.requests) << c.file;
  }
}

}  // namespace
