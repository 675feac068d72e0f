// An output stream that computes message digests of everything written to it, accepting writes
// at any position: data is kept in slots of one size, one per aligned range of stream positions,
// and
// fed to the digests strictly in stream order as soon as a slot and every slot before it are
// complete. Bytes never written count as zero.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>

#include "diff/hash/digest_set.h"
#include "diff/hash/hash_kind.h"
#include "diff/hash/hash_resources.h"
#include "diff/hash/slot_buffer.h"

namespace HashFilter {

// The stream buffer. The writer may write slots in any order, reaching each by a seek, but within
// one slot writes ascending without gaps: a slot is complete when the writer leaves it with the
// put position at its end. sync() hashes what is left and fixes the digests; after that, writes
// and seeks fail and a further sync changes nothing. A slot buffer that cannot be allocated fails
// the write or seek that needed it and every later one, sync() then returns -1 and GetHash gives
// empty text. One thread at a time.
class hashfilterbuf : public std::streambuf {
 public:
  // Takes its digest threads from `lanes` and its slots from `slots`, which outlive it.
  hashfilterbuf(Hash hashtype, DigestLanes& lanes, SlotSource slots);
  ~hashfilterbuf() override;

  // The finished digest of one kind as lower-case hexadecimal text; empty when that kind was not
  // chosen, before sync, or after a failure.
  std::string GetHash(Hash hashtype);
  // False once a slot buffer could not be had or a digest failed.
  bool ok() const { return !failed_ && hashers.ok(); }

  // Lets a writer fill memory directly (a file read lands in the slot, with no copy): the room
  // from the put position to the end of its slot, moving on to the next slot first when the
  // current one is full. Empty on failure. Commit then counts `count` bytes of it as written.
  std::span<char> PutRoom();
  void Commit(std::size_t count);

 protected:
  int overflow(int c) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  int sync() override;

  bool ChangeBufferSlot(std::int64_t newpos);
  void TransformBlock();
  void TransformFinalBlock();

 private:
  using Buffer = std::shared_ptr<SlotBuffer>;

  Buffer BufferOfSlot(std::int64_t start);
  bool AdvanceSlot();
  void UsePutArea(std::int64_t offset);
  void NoteWritten();
  std::int64_t PutPosition() const { return slotpos + (pptr() - pbase()); }
  void Fail();

  DigestSet hashers;
  Buffer buffer;
  std::map<std::int64_t, Buffer> slots;
  std::map<std::int64_t, bool> slotfull;
  std::int64_t slotpos = 0;
  std::int64_t hashpos = 0;
  std::int64_t endpos = 0;
  SlotSupply& supply_;
  const std::int64_t slot_size_;
  bool failed_ = false;
  bool finished_ = false;
};

// The hashing output stream: construct with the kinds wanted, write and seekp, flush once, then
// read the digests. A stream whose first slot cannot be allocated starts in the bad state.
class hashfilter : public std::ostream {
 public:
  hashfilter(Hash hashtype, DigestLanes& lanes, SlotSource slots);
  ~hashfilter() override;

  hashfilterbuf* rdbuf() { return &filterbuf; }

  std::string md5() { return filterbuf.GetHash(MD5); }
  std::string sha1() { return filterbuf.GetHash(SHA1); }
  std::string sha256() { return filterbuf.GetHash(SHA256); }
  std::string sha384() { return filterbuf.GetHash(SHA384); }
  std::string sha512() { return filterbuf.GetHash(SHA512); }
  std::string ripemd160() { return filterbuf.GetHash(RIPEMD160); }

 private:
  hashfilterbuf filterbuf;
};

}  // namespace HashFilter
