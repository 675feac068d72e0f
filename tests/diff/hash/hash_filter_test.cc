#include "diff/hash/hash_filter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "diff/cli/run_context.h"
#include "tests/support/one_shot_digest.h"

namespace {

using HashFilter::hashfilter;
constexpr std::size_t kMiB = 1 << 20;
// Most streams here have slots of 64 KiB, and their positions and lengths are counted in units of
// a 64th of a slot: they cross slot ends as streams of the run's 64 MiB slots do, over KiBs
// rather than hundreds of MiBs. The sequential writes run over the run's slots too, and a missing
// slot needs slots larger than the headroom of its child.
constexpr std::size_t kUnit = 1 << 10;
constexpr std::int64_t kSlotSize = 64 * kUnit;

// What the streams of these tests share, as the streams of one run do.
HashResources& Resources() {
  static HashResources resources(kSlotSize, kSlotSize);
  return resources;
}

// The same with the run's own slot size.
HashResources& RunResources() {
  static HashResources resources(RunSettings{}.hash_slot_size, RunSettings{}.hash_slot_size);
  return resources;
}

// The stream's accessor of each kind.
constexpr struct {
  HashFilter::Hash kind;
  std::string (hashfilter::*digest)();
} kAccessors[] = {
    {HashFilter::MD5, &hashfilter::md5},       {HashFilter::SHA1, &hashfilter::sha1},
    {HashFilter::SHA256, &hashfilter::sha256}, {HashFilter::SHA384, &hashfilter::sha384},
    {HashFilter::SHA512, &hashfilter::sha512}, {HashFilter::RIPEMD160, &hashfilter::ripemd160},
};
constexpr auto kAllKinds = HashFilter::kAllHashes;

// Every kind of `mask` equals OpenSSL's one-shot digest of `expected`, through the stream buffer
// and through the stream's accessor; every other kind is empty.
void ExpectDigestsOf(hashfilter& filter, HashFilter::Hash mask, const std::string& expected) {
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    const std::string digest = filter.rdbuf()->GetHash(kind.bit);
    if (mask & kind.bit) {
      EXPECT_EQ(digest, OneShotDigest(kind.algorithm, expected)) << kind.algorithm;
    } else {
      EXPECT_EQ(digest, "") << kind.algorithm;
    }
  }
  for (const auto& accessor : kAccessors) {
    EXPECT_EQ((filter.*accessor.digest)(), filter.rdbuf()->GetHash(accessor.kind));
  }
}

// `units` units of deterministic bytes that differ at every position, so that a misplaced block
// changes a digest.
std::string MakePattern(std::size_t units, std::size_t unit) {
  std::string data(units * unit, '\0');
  std::uint64_t state = 0x9e3779b97f4a7c15;
  for (std::size_t i = 0; i < data.size(); i += 8) {
    state = state * 6364136223846793005 + 1442695040888963407;
    std::memcpy(&data[i], &state, 8);
  }
  return data;
}

// 150 units, more than two slots.
const std::string& Pattern() {
  static const std::string bytes = MakePattern(150, kUnit);
  return bytes;
}

std::string PatternPart(std::size_t from_unit, std::size_t units) {
  return Pattern().substr(from_unit * kUnit, units * kUnit);
}

TEST(HashFilter, NothingWrittenGivesTheDigestsOfEmptyInput) {
  hashfilter filter(kAllKinds, Resources().lanes(), Resources().file_slots());
  filter.flush();
  EXPECT_TRUE(filter.good());
  ExpectDigestsOf(filter, kAllKinds, "");
  EXPECT_EQ(filter.md5(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(filter.ripemd160(), "9c1185a5c5e9fc54612808977ee8f548b2258d31");
}

TEST(HashFilter, KnownVectorsOfEverySix) {
  hashfilter filter(kAllKinds, Resources().lanes(), Resources().file_slots());
  filter << "abc";
  filter.flush();
  EXPECT_EQ(filter.md5(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(filter.sha1(), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(filter.ripemd160(), "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
  ExpectDigestsOf(filter, kAllKinds, "abc");
}

TEST(HashFilter, SequentialWritesAcrossSlotEnds) {
  const struct {
    HashResources& resources;
    std::size_t unit;
  } slot_sizes[] = {{Resources(), kUnit}, {RunResources(), kMiB}};
  const struct {
    HashFilter::Hash mask;
    std::size_t units, extra;  // bytes per write: so many units and bytes
  } cases[] = {
      {HashFilter::SHA1, 150, 0},  // one write, one digest
      {static_cast<HashFilter::Hash>(HashFilter::MD5 | HashFilter::SHA256), 7, 3},
  };
  for (const auto& slots : slot_sizes) {
    const std::string data = MakePattern(150, slots.unit);
    for (const auto& c : cases) {
      const std::size_t piece = c.units * slots.unit + c.extra;
      hashfilter filter(c.mask, slots.resources.lanes(), slots.resources.file_slots());
      for (std::size_t at = 0; at < data.size(); at += piece) {
        filter.write(data.data() + at, std::min(piece, data.size() - at));
      }
      filter.flush();
      EXPECT_TRUE(filter.good()) << slots.unit;
      ExpectDigestsOf(filter, c.mask, data);
    }
  }
}

TEST(HashFilter, AllSixInParallelOverSeveralSlots) {
  const std::string data = PatternPart(0, 66);
  hashfilter filter(kAllKinds, Resources().lanes(), Resources().file_slots());
  filter.write(data.data(), data.size());
  filter.flush();
  ExpectDigestsOf(filter, kAllKinds, data);
}

TEST(HashFilter, ChunksAtAnyPositionAreHashedInStreamOrder) {
  const auto mask = static_cast<HashFilter::Hash>(HashFilter::MD5 | HashFilter::SHA1);
  const std::string zeros(64 * kUnit, '\0');
  const struct {
    std::vector<std::pair<std::size_t, std::size_t>> chunks;  // (at unit, units long)
    std::string expected;
  } cases[] = {
      {{{64, 64}, {0, 64}, {128, 10}}, PatternPart(0, 138)},
      {{{64, 64}}, zeros + PatternPart(64, 64)},
      {{{128, 10}, {0, 64}}, PatternPart(0, 64) + zeros + PatternPart(128, 10)},
  };
  for (const auto& c : cases) {
    hashfilter filter(mask, Resources().lanes(), Resources().file_slots());
    for (const auto& [at, length] : c.chunks) {
      filter.seekp(at * kUnit);
      filter.write(Pattern().data() + at * kUnit, length * kUnit);
    }
    filter.flush();
    EXPECT_TRUE(filter.good());
    ExpectDigestsOf(filter, mask, c.expected);
  }
}

TEST(HashFilter, SeeksWithinTheSlotPlaceTheNextByteThere) {
  hashfilter filter(HashFilter::MD5, Resources().lanes(), Resources().file_slots());
  filter << "ab";
  filter.seekp(5);
  filter << "c";
  filter.seekp(2, std::ios_base::cur);
  filter << "d";
  filter.flush();
  ExpectDigestsOf(filter, HashFilter::MD5, std::string("ab\0\0\0c\0\0d", 9));
}

TEST(HashFilter, SeekWithoutWriteExtendsTheDataWithZeros) {
  const struct { std::size_t position; } cases[] = {{100}, {70 * kUnit}};
  for (const auto& c : cases) {
    hashfilter filter(HashFilter::SHA256, Resources().lanes(), Resources().file_slots());
    filter.seekp(c.position);
    filter.flush();
    ExpectDigestsOf(filter, HashFilter::SHA256, std::string(c.position, '\0'));
  }
}

// Slot buffers are used again by later streams; bytes an earlier stream left behind must never
// reach a digest in place of the zeros of unwritten positions.
TEST(HashFilter, ReusedSlotBuffersReadAsZeroWhereNotWritten) {
  const std::string ones(64 * kUnit, '\xff');
  const struct {
    const char* label;
    std::vector<std::pair<std::size_t, std::string>> writes;  // (position, bytes)
    std::size_t seek_last;                                    // then a seek without a write
    std::string expected;
  } cases[] = {
      {"gap inside a slot", {{0, "ab"}, {5, "c"}}, 9, std::string("ab\0\0\0c\0\0\0", 9)},
      {"slot entered past its start",
       {{64 * kUnit + 10, "d"}},
       64 * kUnit + 11,
       std::string(64 * kUnit + 10, '\0') + "d"},
      {"seek only", {}, 100, std::string(100, '\0')},
  };
  for (const auto& c : cases) {
    {
      hashfilter dirty(HashFilter::SHA1, Resources().lanes(), Resources().file_slots());  // leaves its slots full of 0xff
      for (int slot = 0; slot < 2; ++slot) dirty.write(ones.data(), ones.size());
      dirty.flush();
    }
    hashfilter filter(HashFilter::MD5, Resources().lanes(), Resources().file_slots());
    for (const auto& [position, bytes] : c.writes) {
      filter.seekp(position);
      filter << bytes;
    }
    filter.seekp(c.seek_last);
    filter.flush();
    EXPECT_EQ(filter.md5(), OneShotDigest("MD5", c.expected)) << c.label;
  }
}

TEST(HashFilter, FailedSeeksLeaveThePutPositionAlone) {
  using std::ios_base;
  const struct {
    std::streamoff off;
    ios_base::seekdir way;
    ios_base::openmode which;
  } cases[] = {
      {0, ios_base::end, ios_base::out},
      {0, ios_base::beg, ios_base::in | ios_base::out},
      {-4, ios_base::cur, ios_base::out},  // before the stream's start
  };
  for (const auto& c : cases) {
    hashfilter filter(HashFilter::MD5, Resources().lanes(), Resources().file_slots());
    filter << "xy";
    EXPECT_EQ(filter.rdbuf()->pubseekoff(c.off, c.way, c.which), std::streampos(-1));
    filter << "z";
    filter.flush();
    ExpectDigestsOf(filter, HashFilter::MD5, "xyz");
  }
  hashfilter filter(HashFilter::MD5, Resources().lanes(), Resources().file_slots());
  filter.seekp(0, ios_base::end);
  EXPECT_TRUE(filter.fail());
}

TEST(HashFilter, DirectFillAcrossASlotEnd) {
  const std::string data = PatternPart(0, 65);
  hashfilter filter(HashFilter::SHA512, Resources().lanes(), Resources().file_slots());
  for (std::size_t at = 0; at < data.size();) {
    const std::span<char> room = filter.rdbuf()->PutRoom();
    ASSERT_FALSE(room.empty());
    const std::size_t count = std::min(room.size(), data.size() - at);
    std::memcpy(room.data(), data.data() + at, count);
    filter.rdbuf()->Commit(count);
    at += count;
  }
  filter.flush();
  ExpectDigestsOf(filter, HashFilter::SHA512, data);
}

TEST(HashFilter, DigestsAreFinalAfterTheFirstFlush) {
  hashfilter filter(HashFilter::SHA1, Resources().lanes(), Resources().file_slots());
  filter << "abc";
  filter.flush();
  filter << "more";
  EXPECT_TRUE(filter.bad());
  EXPECT_EQ(filter.rdbuf()->pubsync(), 0);
  ExpectDigestsOf(filter, HashFilter::SHA1, "abc");
}

// Runs `body` in a child whose address space allows no further 64 MiB slot.
int WithoutRoomForASlot(const std::function<bool()>& body) {
  std::ifstream status("/proc/self/status");
  std::string line;
  rlim_t in_use = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) in_use = std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
  }
  const rlimit limit{in_use + 16 * kMiB, in_use + 16 * kMiB};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  return body() ? 0 : 1;
}

TEST(HashFilterDeathTest, AMissingSlotBufferFailsTheStreamInsteadOfWritingThroughIt) {
  EXPECT_EXIT(std::exit(WithoutRoomForASlot([] {
                hashfilter filter(HashFilter::MD5, RunResources().lanes(),
                                  RunResources().file_slots());
                filter << "abc";
                filter.flush();
                return filter.bad() && filter.md5().empty();
              })),
              testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        hashfilter filter(HashFilter::MD5, RunResources().lanes(), RunResources().file_slots());
        const std::string data(65 * kMiB, 'x');
        std::exit(WithoutRoomForASlot([&filter, &data] {
          filter.write(data.data(), data.size());
          const bool write_failed = filter.bad();
          filter.clear();
          filter.flush();
          return write_failed && filter.bad() && filter.md5().empty() &&
                 filter.rdbuf()->PutRoom().empty() && filter.seekp(0).fail();
        }));
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
