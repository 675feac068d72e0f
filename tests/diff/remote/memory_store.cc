/*
 * Keeps an account as a tree of nodes and answers listings and downloads from it without any wire.
 * Every node gets a numbered path when it is made; listings state those paths and the file
 * identifiers derived from them, and later calls find nodes by either. Both listings and downloads
 * look up a fault by the node's names before giving the normal answer. Downloads do nothing when
 * queued: each call of Next takes one from the queue and runs it to its end.
 */
#include "tests/diff/remote/memory_store.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kumulo_test {
namespace {

constexpr char kVaultStore[] = "Kumulo Vault Store";

// An empty text gives no parts, which is how "" comes to mean the root in Make and FindByNames.
std::vector<std::string> Split(const std::string& names) {
  std::vector<std::string> parts;
  std::istringstream stream(names);
  for (std::string part; std::getline(stream, part, '/');) parts.push_back(part);
  return parts;
}

std::string JsonText(const std::string& utf8) {
  std::string text = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::vector<char> Body(const std::string& text) { return {text.begin(), text.end()}; }

// Consumes one fault of a rule: true while the rule still acts.
template <class Fault>
const Fault* Consume(std::map<std::string, Fault>& faults, const std::string& names) {
  const auto found = faults.find(names);
  if (found == faults.end() || found->second.times == 0) return nullptr;
  // A negative count is never lowered, so that fault acts forever. With times 2 the first two
  // calls return the fault and the third finds 0 and returns null; the spent entry stays in the
  // map, so the returned pointer remains valid.
  if (found->second.times > 0) --found->second.times;
  return &found->second;
}

}  // namespace

MemoryStore::MemoryStore() {
  AddFolder(kVaultStore);
  SetMountPoint(kVaultStore, "%%%HOME%%%/Kumulo/Kumulo Vault Store");
}

// Walks down from the root, making what is missing. A node that exists keeps its path, content and
// children, so adding a file again does not change its identifier.
MemoryStore::Node& MemoryStore::Make(const std::string& names, bool folder) {
  Node* node = &root_;
  const std::vector<std::string> parts = Split(names);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::unique_ptr<Node>& child = node->children[parts[i]];
    if (!child) {
      child = std::make_unique<Node>();
      child->name = parts[i];
      // The number is unique in the store, so no two nodes share a path. The constructor's folder
      // is /n1, and a first file added in it is /n1/n2.
      child->path = node->path + "/n" + std::to_string(++next_id_);
      child->names = node->names.empty() ? parts[i] : node->names + "/" + parts[i];
    }
    node = child.get();
  }
  // Only the last node takes the requested kind; those made on the way are folders by default.
  node->folder = folder;
  return *node;
}

void MemoryStore::AddFile(const std::string& names, std::string content, std::int64_t mtime_ms) {
  Node& file = Make(names, false);
  file.content = std::move(content);
  file.mtime_ms = mtime_ms;
}

void MemoryStore::AddFolder(const std::string& names, std::int64_t mtime_ms) {
  Make(names, true).mtime_ms = mtime_ms;
}

void MemoryStore::SetMountPoint(const std::string& top_folder, std::string mount_point) {
  Node& folder = Make(top_folder, true);
  if (mount_point.empty()) {
    folder.mount_point.reset();
  } else {
    folder.mount_point = std::move(mount_point);
  }
}

void MemoryStore::FailListing(const std::string& names, ListingFault fault) {
  // Replaces an earlier fault of the same folder, along with what was left of its count.
  listing_faults_[names] = std::move(fault);
}

void MemoryStore::FailDownload(const std::string& names, DownloadFault fault) {
  download_faults_[names] = fault;
}

const MemoryStore::Node* MemoryStore::FindByNames(const std::string& names) const {
  const Node* node = &root_;
  for (const std::string& part : Split(names)) {
    const auto child = node->children.find(part);
    if (child == node->children.end()) return nullptr;
    node = child->second.get();
  }
  return node;
}

const MemoryStore::Node* MemoryStore::FindByPath(const std::string& path) const {
  if (path.empty() || path == "/") return &root_;
  std::vector<const Node*> pending = {&root_};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->path == path) return node;
    for (const auto& [name, child] : node->children) pending.push_back(child.get());
  }
  return nullptr;
}

std::string MemoryStore::FileId(const std::string& names) const {
  const Node* node = FindByNames(names);
  // Paths consist of slashes, n and digits, so the last n starts the node's own number: /n1/n12
  // gives i12.
  return node ? "i" + node->path.substr(node->path.rfind('n') + 1) : "";
}

std::string MemoryStore::EntryText(const Node& node) const {
  std::string text = "{\"name\": " + JsonText(node.name) + ", \"path\": \"" + node.path + "\"";
  if (!node.folder) text += ", \"id\": \"" + FileId(node.names) + "\"";
  if (node.mount_point) text += ", \"mount_point\": " + JsonText(*node.mount_point);
  const std::string time = std::to_string(node.mtime_ms);
  text += ", \"size\": " + std::to_string(node.folder ? 0 : node.content.size());
  return text + ", \"mtime\": " + time + ", \"ctime\": " + time + ", \"birth_time\": " + time + "}";
}

// Each folder's entry comes before its content, and siblings follow byte order, so B.txt precedes
// a.txt.
void MemoryStore::AppendEntries(const Node& folder, bool deep,
                                std::vector<std::string>& entries) const {
  for (const auto& [name, child] : folder.children) {
    entries.push_back(EntryText(*child));
    if (deep && child->folder) AppendEntries(*child, deep, entries);
  }
}

RemoteStore::Listing MemoryStore::List(const std::string& path, bool deep) {
  const Node* folder = FindByPath(path);
  // A path that matches no node is still recorded, marked with a question mark.
  const std::string names = folder ? folder->names : "?" + path;
  // Recorded before any fault is applied, so failed attempts count as listings too.
  listings_.push_back(names + (deep ? " deep" : ""));
  if (const ListingFault* fault = Consume(listing_faults_, names)) {
    if (fault->outcome != Listing::Outcome::replied)
      return {fault->outcome, {}, fault->status};
    return {Listing::Outcome::replied, Body(fault->body), 200};
  }
  if (!folder || !folder->folder) return {Listing::Outcome::refused, {}, 404};
  std::vector<std::string> entries;
  AppendEntries(*folder, deep, entries);
  // Turns the whole sequence round, not each folder by itself, which puts a deep listing's folders
  // after their content.
  if (reverse_) std::reverse(entries.begin(), entries.end());
  std::string body = "{\"result\": {\"items\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) body += (i ? ", " : "") + entries[i];
  return {Listing::Outcome::replied, Body(body + "]}}"), 200};
}

const MemoryStore::Node* MemoryStore::FindById(const std::string& file_id) const {
  std::vector<const Node*> pending = {&root_};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (!node->folder && FileId(node->names) == file_id) return node;
    for (const auto& [name, child] : node->children) pending.push_back(child.get());
  }
  return nullptr;
}

std::uint64_t MemoryStore::Queue(const std::string& file_id, std::int64_t size,
                                 DownloadSink& sink) {
  // Only the sink's address is kept, so the sink must outlive the download until Next ends it or
  // Cancel drops it.
  queued_.push_back({next_ticket_, file_id, size, &sink});
  most_queued_ = std::max(most_queued_, queued_.size());
  return next_ticket_++;
}

// Never waits: an empty queue gives no event at once, whatever time was allowed.
std::optional<DownloadEvent> MemoryStore::Next(std::chrono::milliseconds) {
  if (queued_.empty()) return std::nullopt;
  Queued queued;
  if (finish_in_reverse_) {
    queued = queued_.back();
    queued_.pop_back();
  } else {
    queued = queued_.front();
    queued_.pop_front();
  }
  return Download(queued);
}

void MemoryStore::Cancel(std::uint64_t ticket) {
  // A cancelled download leaves no event behind, and a ticket that is no longer queued changes
  // nothing.
  std::erase_if(queued_, [ticket](const Queued& queued) { return queued.ticket == ticket; });
}

DownloadEvent MemoryStore::Download(const Queued& queued) {
  DownloadEvent end{.ticket = queued.ticket, .ended = true};
  const Node* file = FindById(queued.file_id);
  if (!file) {
    end.failure = DownloadFailure::refused;
    end.status = 404;
    return end;
  }
  // Downloads that a fault ends, or whose size differs, are recorded as well; an unknown
  // identifier is not.
  downloads_.push_back(file->names);
  std::string bytes = file->content;
  if (const DownloadFault* fault = Consume(download_faults_, file->names)) {
    if (!fault->wrong_bytes) {
      end.failure = fault->failure;
      end.status = fault->status;
      return end;
    }
    // Flipping every bit changes each byte but not the length, so the size check below still
    // passes: 0x78 becomes 0x87.
    for (char& byte : bytes) byte = static_cast<char>(~byte);
  }
  if (queued.size != static_cast<std::int64_t>(bytes.size())) {
    end.failure = DownloadFailure::changed;
    return end;
  }
  // An empty file succeeds without its sink ever being called.
  if (!bytes.empty() && !queued.sink->Write(bytes.data(), bytes.size())) {
    end.failure = DownloadFailure::other;
    return end;
  }
  end.delivered = queued.size;
  return end;
}

}  // namespace kumulo_test
