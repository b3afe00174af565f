// Packing entries larger than every buffer of the writer: a source makes the
// bytes on demand and refuses to hand out more than one segment at a time,
// so a method that wanted the whole entry would fail here. Each method
// hands out packed bytes while it still reads, and what it writes, through
// the spool, volumes and encryption, extracts with a matching CRC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "archive_fixtures.h"
#include "extraction_fixture.h"
#include "pack/packed_spool.h"
#include "pack/packing_method.h"

namespace vnk::testing {
namespace {

// The largest read a method may ask for: a segment of the LZ compressor.
constexpr size_t kReadBound = size_t{4} << 20;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr size_t kBlock = 4096;

enum class Content { Text, Noise };

// Bytes computed from their position, block by block: words picked by a
// generator seeded with the block's number (text), or random bytes (noise).
class OnDemandSource {
 public:
  OnDemandSource(uint64_t size, Content content) : size_(size), content_(content) {
    read_ = [this](uint64_t offset, uint8_t* buffer, size_t count) { return Read(offset, buffer, count); };
  }

  const pack::DataReader& Reader() const { return read_; }
  uint64_t Size() const { return size_; }
  uint64_t Furthest() const { return furthest_; }
  // Every byte handed out, those read more than once included.
  uint64_t BytesRead() const { return bytesRead_; }
  bool Refused() const { return refused_; }

 private:
  bool Read(uint64_t offset, uint8_t* buffer, size_t count) {
    if (count > kReadBound || offset > size_ || count > size_ - offset) {
      refused_ = true;
      return false;
    }
    for (size_t done = 0; done < count;) {
      const uint64_t at = offset + done;
      MakeBlock(at / kBlock);
      const size_t within = static_cast<size_t>(at % kBlock);
      const size_t take = std::min(count - done, kBlock - within);
      std::memcpy(buffer + done, block_ + within, take);
      done += take;
    }
    furthest_ = std::max(furthest_, offset + count);
    bytesRead_ += count;
    return true;
  }

  void MakeBlock(uint64_t number) {
    if (number == blockNumber_) return;
    blockNumber_ = number;
    static const char* const kWords[] = {"stream ", "window ", "packed ", "entry ", "volume ", "header ",
                                         "method ", "bytes ",  "of ",     "the ",   "a ",      "and\n"};
    uint64_t state = content_ == Content::Text ? number * 7919 + 1 : number * 0x9E3779B97F4A7C15ull + 7;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<uint32_t>(state >> 33);
    };
    for (size_t i = 0; i < kBlock;) {
      if (content_ == Content::Noise) {
        block_[i++] = static_cast<uint8_t>(next());
        continue;
      }
      const char* word = kWords[next() % (sizeof kWords / sizeof *kWords)];
      for (; *word && i < kBlock; word++) block_[i++] = static_cast<uint8_t>(*word);
    }
  }

  uint64_t size_;
  Content content_;
  pack::DataReader read_;
  uint64_t blockNumber_ = UINT64_MAX;
  uint8_t block_[kBlock];
  uint64_t furthest_ = 0;
  uint64_t bytesRead_ = 0;
  bool refused_ = false;
};

// Counts packed bytes without keeping them, and notes how many bytes had
// been read from the source when the first of them arrived.
class WatchingSink : public pack::PackedSink {
 public:
  explicit WatchingSink(const OnDemandSource& source) : source_(source) {}
  bool Write(const uint8_t*, size_t size) override {
    if (size > 0 && written_ == 0) readAtFirstOutput = source_.BytesRead();
    written_ += size;
    return true;
  }
  uint64_t Size() const override { return written_; }
  uint64_t readAtFirstOutput = UINT64_MAX;

 private:
  const OnDemandSource& source_;
  uint64_t written_ = 0;
};

struct MethodCase {
  const char* method;
  uint64_t size;
};

class PackStreamingMethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(PackStreamingMethodTest, PacksInPiecesAndHandsOutBytesBeforeTheEnd) {
  const MethodCase& c = GetParam();
  OnDemandSource source(c.size, Content::Text);
  WatchingSink sink(source);
  std::unique_ptr<pack::PackingMethod> method = pack::MakePackingMethod(c.method);
  pack::PackedForm form;
  ASSERT_TRUE(method->Pack(pack::EntrySource{source.Size(), source.Reader()}, sink, false, form));
  EXPECT_FALSE(source.Refused());
  EXPECT_FALSE(form.Stored());
  EXPECT_EQ(source.Furthest(), c.size);
  EXPECT_LT(sink.Size(), c.size / 4);
  // Packed bytes came out while at least half of the entry was still to be
  // read (PPM reads it twice: once to count its bytes, once to code them).
  EXPECT_LT(sink.readAtFirstOutput + c.size / 2, source.BytesRead());
}

// Beyond a segment and the window together (best is the slowest).
INSTANTIATE_TEST_SUITE_P(Methods, PackStreamingMethodTest,
                         ::testing::Values(MethodCase{"fastest", 24 * kMiB}, MethodCase{"normal", 24 * kMiB},
                                           MethodCase{"best", 9 * kMiB}, MethodCase{"ppm", 16 * kMiB},
                                           MethodCase{"auto", 16 * kMiB}),
                         [](const ::testing::TestParamInfo<MethodCase>& caseInfo) {
                           return std::string(caseInfo.param.method);
                         });

struct ArchiveCase {
  const char* name;
  const char* method;
  Content content;
  bool solid;
  uint64_t volumeSize;
  bool encrypted;
};

class PackStreamingArchiveTest : public ExtractionTest, public ::testing::WithParamInterface<ArchiveCase> {};

// Two entries of 10 MiB each: their packed bytes, or the stored ones, leave
// the spool's memory for its temporary file before they are laid out.
TEST_P(PackStreamingArchiveTest, EntriesLargerThanTheBuffersExtract) {
  const ArchiveCase& c = GetParam();
  constexpr char kPassword[] = "streamed secret";
  pack::ArchiveOptions options;
  options.solid = c.solid;
  options.volumeSize = c.volumeSize;
  if (c.encrypted) options.encryption = pack::EncryptionOptions{kPassword, 36, true};
  const std::string path = folder_ / "streamed.vnk";
  const std::string first = c.volumeSize ? pack::FirstVolumeName(path, options.naming) : path;
  {
    pack::FileVolumes sink(first, options.naming, true);
    std::unique_ptr<pack::PackingMethod> method = pack::MakePackingMethod(c.method);
    pack::ArchiveWriter writer(sink, *method, options);
    ASSERT_TRUE(writer.Begin());
    for (const char* name : {"one.bin", "two.bin"}) {
      OnDemandSource source(10 * kMiB, c.content);
      ASSERT_TRUE(writer.AddFile(FileEntry(name, ""), source.Size(), source.Reader())) << writer.Error();
      EXPECT_FALSE(source.Refused());
    }
    ASSERT_TRUE(writer.Finish()) << writer.Error();
  }
  if (c.encrypted) gFakeUi.passwordAnswers = {std::string(kPassword)};
  EXPECT_EQ(Extract(first, true), ExitCode::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PackStreamingArchiveTest,
    ::testing::Values(ArchiveCase{"normal_solid", "normal", Content::Text, true, 0, false},
                      ArchiveCase{"ppm_volumes", "ppm", Content::Text, false, 3 * kMiB / 2, false},
                      ArchiveCase{"normal_encrypted_volumes", "normal", Content::Text, true, 1 * kMiB, true},
                      ArchiveCase{"noise_stored_encrypted", "normal", Content::Noise, false, 0, true},
                      ArchiveCase{"noise_stored_volumes", "fast", Content::Noise, true, 4 * kMiB, false}),
    [](const ::testing::TestParamInfo<ArchiveCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The spool keeps little in memory, encrypts in whole blocks as bytes come
// in any pieces, and reads back at any offset, from memory or its file.
TEST(PackedSpool, KeepsBytesInPiecesAndPadsTheLastBlock) {
  for (const size_t total : {size_t{100}, pack::PackedSpool::kMemoryLimit + 12345}) {
    pack::Bytes data(total);
    for (size_t i = 0; i < total; i++) data[i] = static_cast<uint8_t>(i * 131 + i / 7);
    pack::PackedSpool spool;
    spool.Start(nullptr);
    for (size_t done = 0; done < total;) {
      const size_t piece = std::min<size_t>(total - done, 1 + done % 70001);
      ASSERT_TRUE(spool.Write(data.data() + done, piece));
      done += piece;
    }
    ASSERT_TRUE(spool.Finish());
    ASSERT_EQ(spool.Size(), total);
    pack::Bytes back(total);
    ASSERT_TRUE(spool.Read(0, back.data(), total));
    EXPECT_EQ(back, data);
    uint8_t tail[10];
    ASSERT_TRUE(spool.Read(total - 10, tail, 10));
    EXPECT_TRUE(std::equal(tail, tail + 10, data.end() - 10));
    EXPECT_FALSE(spool.Read(total - 5, tail, 10));

    // Encrypted in pieces: the same bytes as encrypting them all at once.
    pack::EncryptionOptions encryption("pieces", 36, false);
    const pack::Salt salt = {1, 2, 3, 4, 5, 6, 7, 8};
    const DerivedKey key = pack::DeriveDataKey(encryption, salt);
    spool.Start(&key);
    for (size_t done = 0; done < total;) {
      const size_t piece = std::min<size_t>(total - done, 3 + done % 9973);
      ASSERT_TRUE(spool.Write(data.data() + done, piece));
      done += piece;
    }
    ASSERT_TRUE(spool.Finish());
    const pack::Bytes whole = pack::EncryptPackedData(data, key);
    ASSERT_EQ(spool.Size(), whole.size());
    pack::Bytes encrypted(whole.size());
    ASSERT_TRUE(spool.Read(0, encrypted.data(), encrypted.size()));
    EXPECT_EQ(encrypted, whole);
  }
}

}  // namespace
}  // namespace vnk::testing
