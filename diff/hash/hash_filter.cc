#include "diff/hash/hash_filter.h"

#include <algorithm>

namespace HashFilter {

hashfilterbuf::hashfilterbuf(Hash hashtype, DigestLanes& lanes, SlotSource slots)
    : hashers(hashtype, lanes), supply_(slots.supply), slot_size_(slots.size) {
  buffer = BufferOfSlot(0);
  if (!buffer) {
    Fail();
    return;
  }
  slotfull[0] = false;
  UsePutArea(0);
}

hashfilterbuf::~hashfilterbuf() = default;

std::string hashfilterbuf::GetHash(Hash kind) {
  return finished_ && !failed_ ? hashers.Hex(kind) : std::string();
}

hashfilterbuf::Buffer hashfilterbuf::BufferOfSlot(std::int64_t start) {
  Buffer& slot = slots[start];
  if (!slot) {
    slot = supply_.Take(slot_size_);
    if (!slot) {
      slots.erase(start);
      return nullptr;
    }
  }
  return slot;
}

// A slot buffer may hold bytes of an earlier use: before the put position moves, what the writer
// put is noted, and the bytes that the new put position skips become zero.
void hashfilterbuf::NoteWritten() { buffer->NoteWritten(pptr() - pbase()); }

void hashfilterbuf::UsePutArea(std::int64_t offset) {
  buffer->ValidUpTo(offset);
  setp(buffer->data(), buffer->data() + slot_size_);
  pbump(static_cast<int>(offset));
}

void hashfilterbuf::Fail() {
  failed_ = true;
  buffer.reset();
  slots.clear();
  slotfull.clear();
  setp(nullptr, nullptr);
}

// The writer has filled the current slot to its end and goes on with the next one. The full slot
// is handed to the digests before the next buffer is taken, so that a sequential writer reuses
// the buffer whose hashing has just ended and holds no more than two.
bool hashfilterbuf::AdvanceSlot() {
  NoteWritten();
  slotfull[slotpos] = true;
  slotpos += pptr() - pbase();
  endpos = std::max(endpos, slotpos);
  TransformBlock();
  buffer = BufferOfSlot(slotpos);
  if (!buffer) {
    Fail();
    return false;
  }
  UsePutArea(0);
  return true;
}

int hashfilterbuf::overflow(int c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (!buffer || !AdvanceSlot()) return traits_type::eof();
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::span<char> hashfilterbuf::PutRoom() {
  if (!buffer) return {};
  if (pptr() == epptr() && !AdvanceSlot()) return {};
  return {pptr(), static_cast<std::size_t>(epptr() - pptr())};
}

void hashfilterbuf::Commit(std::size_t count) {
  pbump(static_cast<int>(std::min<std::size_t>(count, epptr() - pptr())));
}

bool hashfilterbuf::ChangeBufferSlot(std::int64_t newpos) {
  const std::int64_t start = newpos - newpos % slot_size_;
  Buffer next = BufferOfSlot(start);
  if (!next) {
    Fail();
    return false;
  }
  NoteWritten();
  slotfull[slotpos] = pptr() == epptr();
  endpos = std::max(endpos, PutPosition());
  slotpos = start;
  buffer = std::move(next);
  UsePutArea(newpos - start);
  endpos = std::max(endpos, newpos);
  return true;
}

void hashfilterbuf::TransformBlock() {
  while (hashpos < slotpos) {
    const auto full = slotfull.find(hashpos);
    if (full == slotfull.end() || !full->second) break;
    slotfull.erase(full);
    const auto slot = slots.find(hashpos);
    slot->second->ValidUpTo(slot_size_);
    hashers.Feed({std::move(slot->second), static_cast<std::size_t>(slot_size_)});
    slots.erase(slot);
    hashpos += slot_size_;
  }
}

std::streambuf::pos_type hashfilterbuf::seekoff(off_type off, std::ios_base::seekdir way,
                                                std::ios_base::openmode which) {
  const pos_type invalid(off_type(-1));
  if ((which & std::ios_base::in) || way == std::ios_base::end || !buffer) return invalid;
  const std::int64_t target = way == std::ios_base::beg ? off : PutPosition() + off;
  if (target < 0) return invalid;
  if (slotpos <= target && target < slotpos + slot_size_) {
    NoteWritten();
    UsePutArea(target - slotpos);
  } else if (!ChangeBufferSlot(target)) {
    return invalid;
  }
  TransformBlock();
  return pos_type(target);
}

std::streambuf::pos_type hashfilterbuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

int hashfilterbuf::sync() {
  if (!finished_ && !failed_) TransformFinalBlock();
  return ok() ? 0 : -1;
}

void hashfilterbuf::TransformFinalBlock() {
  NoteWritten();
  endpos = std::max(endpos, PutPosition());
  buffer.reset();
  setp(nullptr, nullptr);
  while (hashpos < endpos) {
    const std::int64_t count = std::min(endpos - hashpos, slot_size_);
    // A slot that was never written or sought into holds zeros; no buffer is needed for them.
    Buffer data;
    if (const auto slot = slots.find(hashpos); slot != slots.end()) {
      data = std::move(slot->second);
      data->ValidUpTo(count);
    }
    slots.erase(hashpos);
    hashers.Feed({std::move(data), static_cast<std::size_t>(count)});
    hashpos += count;
  }
  // Slots behind the hash position (written again after being hashed) are never hashed.
  slots.clear();
  slotfull.clear();
  hashers.Finish();
  finished_ = true;
}

hashfilter::hashfilter(Hash hashtype, DigestLanes& lanes, SlotSource slots)
    : std::ostream(nullptr), filterbuf(hashtype, lanes, slots) {
  std::ostream::rdbuf(&filterbuf);
  if (!filterbuf.ok()) setstate(std::ios_base::badbit);
}

hashfilter::~hashfilter() = default;

}  // namespace HashFilter
