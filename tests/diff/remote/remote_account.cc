#include "tests/diff/remote/remote_account.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "diff/cli/timings.h"
#include "tests/diff/remote/remote_maps.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

void RemoteAccount::OpenAccount() {
  service = std::make_unique<kumulo_test::LocalService>();
  for (const auto& [names, content] : std::vector<std::pair<std::string, std::string>>{
           {"Kumulo Vault Store/top.txt", "top"},
           {"Kumulo Vault Store/docs/a.txt", "alpha"},
           {"Kumulo Vault Store/docs/B.txt", "b"},
           {"Kumulo Vault Store/docs/a1/x.txt", "x"},
           {"Kumulo Vault Store/docs/a1/y.txt", "y"},
           {"Kumulo Vault Store/docs/zz/x.txt", "zx"},
           {"Photos/2014/p.jpg", "jpeg"},
           {"Archive/old.txt", "old"},
           {"Loose/l.txt", "l"},
           {".mounts.json",
            R"({"Photos": "%%%HOME%%%/Kumulo/Photos", "Archive": "/mnt/elsewhere"})"}}) {
    Write(Disk(names), content);
  }
  std::filesystem::create_directories(Disk("Kumulo Vault Store/docs/sub"));
  cwd = std::make_unique<kumulo_test::WorkingDirectory>(service->scratch());
  auto signed_in = std::make_unique<KumuloAPI>();
  ASSERT_EQ(signed_in->Grant_token(kumulo_test::ObtainCode()), 0);
  api = std::move(signed_in);
  timings::SetListingRetryPause(std::chrono::milliseconds(1));
}

void RemoteAccount::TearDownTestSuite() {
  api.reset();
  cwd.reset();
  service.reset();
}

// The account opens with the suite's first test rather than in the suite's set-up: GoogleTest
// reports the tests of a suite whose set-up failed as skipped, and a service that cannot start
// must fail them.
void RemoteAccount::SetUp() {
  if (!api) {
    ASSERT_NO_FATAL_FAILURE(OpenAccount());
  }
  ClearRemoteMaps();
  service->SetFaults("[]");
  requests_before_ = service->Requests().size();
}

std::string RemoteAccount::Listing(const std::string& names, bool deep) {
  std::string target = "/v1/folders";
  std::istringstream parts(names);
  for (std::string name; std::getline(parts, name, '/');) {
    target += "/" + kumulo_test::EncodedName(name);
  }
  if (names.empty()) target += "/";
  return target + (deep ? " deep" : "");
}

std::vector<kumulo_test::LoggedRequest> RemoteAccount::RequestsSinceStart() const {
  std::vector<kumulo_test::LoggedRequest> requests = service->Requests();
  requests.erase(requests.begin(), requests.begin() + requests_before_);
  return requests;
}

std::vector<std::string> RemoteAccount::ListingsSinceStart() const {
  std::vector<std::string> listings;
  for (const kumulo_test::LoggedRequest& request : RequestsSinceStart()) {
    const std::string& target = request.target;
    if (!target.starts_with("/v1/folders")) continue;
    const std::size_t query = target.find('?');
    const bool deep = target.find("depth=0", query) != std::string::npos;
    listings.push_back(target.substr(0, query) + (deep ? " deep" : ""));
  }
  return listings;
}

std::size_t RemoteAccount::DownloadsSinceStart() const {
  const std::vector<kumulo_test::LoggedRequest> requests = RequestsSinceStart();
  return std::count_if(requests.begin(), requests.end(), [](const kumulo_test::LoggedRequest& r) {
    return r.target.starts_with("/v1/files/");
  });
}

std::filesystem::path RemoteAccount::Disk(const std::string& names) {
  return service->root() / names;
}
