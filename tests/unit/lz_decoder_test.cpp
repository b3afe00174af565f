// The decoder on streams made symbol by symbol: the cases of the format that
// the compressor never produces, the state that solid items carry, and
// damaged streams, which must end the item without reading or writing
// outside the decoder's buffers.
#include <gtest/gtest.h>

#include <random>

#include "lz_fixtures.h"

namespace vnk {
namespace {

using namespace testing;
using pack::LzToken;

// Every symbol of every table has a code: main 9 bits, distances 6, low
// distances and repeat lengths 5.
std::vector<uint8_t> EverySymbolLengths() {
  std::vector<uint8_t> lengths(lz::kTableLengths, 9);
  for (uint32_t i = lz::kMainSymbols; i < lz::kTableLengths; i++) lengths[i] = 5;
  for (uint32_t i = 0; i < lz::kDistSymbols; i++) lengths[lz::kMainSymbols + i] = 6;
  return lengths;
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

std::vector<LzToken> Literals(const std::string& text) {
  std::vector<LzToken> tokens;
  for (char c : text) tokens.push_back(Literal(static_cast<uint8_t>(c)));
  return tokens;
}

class LzDecoderTest : public ::testing::Test {
 protected:
  std::string Decode(const Bytes& packed, uint64_t unpackedSize) {
    return DecodeOne(packed, unpackedSize, folder_).output;
  }

  TestFolder folder_;
};

TEST_F(LzDecoderTest, EveryTokenKindDecodesToItsBytes) {
  const std::vector<LzToken> tokens = {Literal('a'), Literal('b'), Literal('c'), Long(10, 3), Short(1),
                                       Literal('x'), Rep(1, 5),    Rep(0, 5),    Long(4, 9), Rep(3, 7)};
  const std::string expected = ExpectedOutput(tokens);
  EXPECT_EQ(Decode(TokenStream(tokens), expected.size()), expected);
}

TEST_F(LzDecoderTest, DistanceOneRepeatsTheLastByte) {
  EXPECT_EQ(Decode(TokenStream({Literal('x'), Long(10, 1)}), 11), std::string(11, 'x'));
}

// Distances near the whole window copy from bytes ahead of the position
// (4 MiB - 1 reads the byte the copy reaches next), and across its end.
TEST_F(LzDecoderTest, DistancesNearTheWholeWindow) {
  std::vector<LzToken> tokens = Literals(RandomBytes(100000, 21));
  for (uint32_t i = 0; i < lz::kWindowSize / 200; i++) tokens.push_back(Long(200, 1 + i % 5000));  // fill the window
  for (uint32_t distance : {lz::kWindowSize - 1, lz::kWindowSize - 5, lz::kWindowSize - 8, lz::kWindowSize - 9,
                            lz::kWindowSize, lz::kWindowSize - 300}) {
    for (uint32_t length : {5u, 12u, 100u, 260u}) {
      tokens.push_back(Long(length, distance));
      tokens.push_back(Literal(static_cast<uint8_t>(length)));
    }
  }
  for (int i = 0; i < 30000; i++) tokens.push_back(Long(200, lz::kWindowSize - 1 - i % 7));  // across the end
  const std::string expected = ExpectedOutput(tokens);
  ASSERT_GT(expected.size(), 2 * lz::kWindowSize);
  EXPECT_TRUE(Decode(TokenStream(tokens), expected.size()) == expected);
}

TEST_F(LzDecoderTest, UnknownVersionReadsAndWritesNothing) {
  // Version 20 is not ours: the decoder returns at once, before any read.
  struct CountingInput final : PackedInput {
    int32_t ReadPacked(uint8_t*, uint32_t) override {
      reads++;
      return 0;
    }
    bool HasPackedData() const override { return true; }
    int reads = 0;
  } input;
  FakeUi frontEnd;
  FileAccess files;
  vnk::Run run(frontEnd, files);
  UnpackedSink sink(run);
  LzDecoder decoder;
  ASSERT_TRUE(decoder.StartUp());
  decoder.Decode(input, sink, 20, false, 3);
  EXPECT_EQ(sink.BytesWritten(), 0u);
  EXPECT_EQ(input.reads, 0);
}

// With every code length 0, each symbol takes 15 bits and is a literal 0;
// decoding goes on over the stale buffer until the position passes the data.
TEST_F(LzDecoderTest, AllZeroTableGivesLiteralZeroesOf15Bits) {
  HandStream stream;
  // Lengths of lengths: only symbol 19 (a run of zeros) has a code.
  std::vector<uint8_t> lengthsOfLengths(20, 0);
  lengthsOfLengths[19] = 1;
  std::vector<uint8_t> fields(19, 0);
  fields.push_back(1);
  stream.RawHeader(false, fields, lengthsOfLengths, {{19, 127}, {19, 127}, {19, 117}});
  const uint64_t headerBits = stream.out.BitCount();
  for (int i = 0; i < 40; i++) stream.Bits(0xA5, 8);
  const Bytes packed = stream.Finish();

  uint64_t steps = 0;
  while ((headerBits + 15 * steps) / 8 <= packed.size()) steps++;
  EXPECT_EQ(Decode(packed, 1000), std::string(steps, '\0'));
}

TEST_F(LzDecoderTest, CodeLengthRunsStopAtEntry404) {
  HandStream stream;
  // Code-length symbols: 1 (a length of 1) and 19 (zeros).
  std::vector<uint8_t> lengthsOfLengths(20, 0);
  lengthsOfLengths[1] = 1;
  lengthsOfLengths[19] = 1;
  std::vector<uint8_t> fields = lengthsOfLengths;
  // 'A' (65) and the block end (256) get 1-bit codes; the last run of zeros
  // asks for 138 entries where 9 are left.
  stream.RawHeader(false, fields, lengthsOfLengths,
                   {{19, 65 - 11}, {1, 0}, {19, 190 - 138 - 11}, {19, 127}, {1, 0}, {19, 127}, {19, 127}});
  stream.UseLengths(TableLengths({{'A', 1}, {lz::kSymBlockEnd, 1}}));
  for (int i = 0; i < 3; i++) stream.Main('A');
  stream.EndItem();
  EXPECT_EQ(Decode(stream.Finish(), 3), "AAA");
}

// Field 15 with Z = 0 is a length of 15; with Z = 5 it is seven zeros.
TEST_F(LzDecoderTest, EscapedLengthFieldsGiveFifteenOrRunsOfZeros) {
  HandStream stream;
  std::vector<uint8_t> lengthsOfLengths(20, 0);
  lengthsOfLengths[0] = 15;  // "relative 0": a 15-bit code
  lengthsOfLengths[8] = 1;
  lengthsOfLengths[19] = 2;
  std::vector<uint8_t> fields = {15, 0, 15, 5, 1};  // entry 0 = 15, entries 1-7 = 0, entry 8 = 1
  fields.insert(fields.end(), 10, 0);               // entries 9-18
  fields.push_back(2);                              // entry 19
  std::vector<std::pair<uint32_t, uint32_t>> symbols = {{19, 97 - 11}};
  for (int i = 0; i < 8; i++) symbols.push_back({8, 0});  // 'a' to 'h': length 8
  symbols.push_back({19, 138 - 11});  // entries 105-255: 151 zeros
  symbols.push_back({19, 13 - 11});
  symbols.push_back({8, 0});  // the block end
  symbols.push_back({19, 138 - 11});
  for (int i = 0; i < 9; i++) symbols.push_back({0, 0});  // the last nine entries, 15 bits each
  stream.RawHeader(false, fields, lengthsOfLengths, symbols);
  std::vector<uint8_t> lengths = TableLengths({{lz::kSymBlockEnd, 8}});
  for (int c = 'a'; c <= 'h'; c++) lengths[c] = 8;
  stream.UseLengths(lengths);
  for (char c : std::string("hag")) stream.Main(static_cast<uint8_t>(c));
  stream.EndItem();
  EXPECT_EQ(Decode(stream.Finish(), 3), "hag");
}

TEST_F(LzDecoderTest, RepeatOfTheLastMatchBeforeAnyMatchDoesNothing) {
  HandStream stream;
  stream.Header(EverySymbolLengths());
  stream.Main('x');
  stream.Main(lz::kSymRepeatLast);
  stream.Main('y');
  stream.EndItem();
  EXPECT_EQ(Decode(stream.Finish(), 2), "xy");
}

// A long match of the shortest coded length copies 3 bytes below 8 KiB, one
// more from 8 KiB on and two more from 256 KiB on.
TEST_F(LzDecoderTest, FarLongMatchesAreLongerThanCoded) {
  const std::string history = RandomBytes(lz::kLongDistance2 + 10, 7);
  const struct {
    uint32_t distance;
    uint32_t copied;
  } cases[] = {{8191, 3}, {8192, 4}, {262143, 4}, {262144, 5}};
  for (const auto& c : cases) {
    HandStream stream;
    stream.Header(EverySymbolLengths());
    for (char byte : history) stream.Main(static_cast<uint8_t>(byte));
    stream.Main(lz::kSymLongFirst);  // length slot 0: coded length 3
    const uint32_t d1 = c.distance - 1;
    const uint32_t slot = pack::DistanceSlotOf(d1);
    const lz::Slot& distSlot = lz::kDistanceSlots.slot[slot];
    stream.Dist(slot);
    stream.Bits((d1 - distSlot.base) >> 4, distSlot.bits - 4);
    stream.LowDist((d1 - distSlot.base) & 15);
    stream.EndItem();
    const std::string expected = history + history.substr(history.size() - c.distance, c.copied);
    EXPECT_TRUE(Decode(stream.Finish(), expected.size() + 10) == expected) << "distance " << c.distance;
  }
}

// Low-distance symbol 16 makes this and the next 15 far matches take the
// last low value without reading a symbol; the 17th reads one again.
TEST_F(LzDecoderTest, LowDistanceRepeatCoversSixteenFarMatches) {
  std::vector<LzToken> tokens = Literals(RandomBytes(5000, 3));
  tokens.push_back(Long(20, 1000 + 5));  // distance - 1 = 1004: low bits 12 in slot 19 (base 768)
  for (int i = 0; i < 17; i++) tokens.push_back(Long(6 + i, 2000 + 16 * i + 13));
  pack::LzCoderState state;
  const pack::LzFrequencies frequencies = pack::CountSymbols(tokens.data(), tokens.size(), state);
  ASSERT_EQ(frequencies.count[lz::kMainSymbols + lz::kDistSymbols + lz::kLowDistRepeat], 1u)
      << "the stream must use the repeat symbol";
  const std::string expected = ExpectedOutput(tokens);
  EXPECT_TRUE(Decode(TokenStream(tokens), expected.size()) == expected);
}

TEST_F(LzDecoderTest, BlockEndBitsDecideWhatFollows) {
  const std::vector<uint8_t> lengths = EverySymbolLengths();
  // Bit 1: new tables follow at once and the item goes on.
  {
    HandStream stream;
    stream.Header(lengths);
    stream.Main('a');
    stream.Main(lz::kSymBlockEnd);
    stream.Bits(1, 1);
    stream.Header(TableLengths({{'b', 1}, {lz::kSymBlockEnd, 1}}));
    stream.Main('b');
    stream.EndItem();
    EXPECT_EQ(Decode(stream.Finish(), 2), "ab");
  }
  // Bits 0,0: the item ends and the next solid item starts with no header,
  // on the same tables. Bits 0,1: the next solid item starts with a header.
  for (const bool keepTables : {true, false}) {
    HandStream first;
    first.Header(lengths);
    first.Main('a');
    first.Main(lz::kSymBlockEnd);
    first.Bits(0, 1);
    first.Bits(keepTables ? 0 : 1, 1);
    HandStream second;
    if (keepTables) {
      second.UseLengths(lengths);
    } else {
      second.Header(TableLengths({{'z', 1}, {lz::kSymBlockEnd, 1}}));
    }
    second.Main('z');
    second.EndItem();
    const std::vector<DecodedItem> decoded =
        DecodeItems({{first.Finish(), 1}, {second.Finish(), 1, true}}, folder_);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].output, "a");
    EXPECT_EQ(decoded[1].output, "z") << (keepTables ? "bits 0,0" : "bits 0,1");
  }
}

TEST_F(LzDecoderTest, SolidItemsShareHistoryAndRecentDistances) {
  const std::string text = "solid archives decode across files; ";
  std::vector<LzToken> firstTokens = Literals(text);
  firstTokens.push_back(Long(12, 7));
  const std::string first = ExpectedOutput(firstTokens);
  // The second item copies from the first and repeats its last distance.
  const std::vector<LzToken> secondTokens = {Long(20, static_cast<uint32_t>(first.size())), Rep(1, 5)};
  std::vector<LzToken> all = firstTokens;
  all.insert(all.end(), secondTokens.begin(), secondTokens.end());
  const std::string second = ExpectedOutput(all).substr(first.size());

  pack::LzBitWriter out1, out2;
  pack::LzCoderState state;
  pack::LzHeaderState header;
  pack::WriteBlock(out1, firstTokens.data(), firstTokens.size(), pack::BlockEnd::ItemEnd, state, header);
  pack::WriteBlock(out2, secondTokens.data(), secondTokens.size(), pack::BlockEnd::ItemEnd, state, header);
  const Bytes packed1 = out1.Finish(), packed2 = out2.Finish();
  std::vector<DecodedItem> decoded = DecodeItems({{packed1, first.size()}, {packed2, second.size(), true}}, folder_);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0].output, first);
  EXPECT_EQ(decoded[1].output, second);

  // Not solid, the second item starts afresh: its output differs.
  decoded = DecodeItems({{packed1, first.size()}, {packed2, second.size(), false}}, folder_);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_NE(decoded[1].output, second);
}

TEST_F(LzDecoderTest, OutputStopsAtTheUnpackedSize) {
  const std::vector<LzToken> tokens = {Literal('q'), Long(99, 1)};
  EXPECT_EQ(Decode(TokenStream(tokens), 50), std::string(50, 'q'));
}

// More than the window: the flush that passes the unpacked size writes up to
// it and ends the item.
TEST_F(LzDecoderTest, UnpackedSizeReachedInTheMiddleOfAFlush) {
  std::vector<LzToken> tokens = Literals(RandomBytes(3000, 5));
  while (tokens.size() < 3000 + lz::kWindowSize / 200 + 10) tokens.push_back(Long(200, 3000));
  const std::string expected = ExpectedOutput(tokens);
  ASSERT_GT(expected.size(), lz::kWindowSize);
  const uint64_t target = lz::kWindowSize - 100;
  EXPECT_TRUE(Decode(TokenStream(tokens), target) == expected.substr(0, target));
}

// A 260-byte match can leave exactly the whole window unwritten. A plain
// "within 260 bytes" rule would then see nothing to write and overwrite it;
// the decoder counts the unwritten bytes, so all of them are written.
TEST_F(LzDecoderTest, WholeWindowOfUnwrittenBytesIsWritten) {
  // 262,324 literals + 15,122 matches of 260 leave 4 MiB - 260 unwritten;
  // one more match of 260 fills the window.
  std::vector<LzToken> tokens = Literals(RandomBytes(262324, 11));
  for (int i = 0; i < 15123; i++) tokens.push_back(Long(260, lz::kLongDistance2 + 17 * (i % 3)));
  for (LzToken t : Literals("tail")) tokens.push_back(t);
  const std::string expected = ExpectedOutput(tokens);
  const std::string decoded = Decode(TokenStream(tokens), expected.size());
  EXPECT_EQ(decoded.size(), expected.size());
  EXPECT_TRUE(decoded == expected);
}

// Damaged streams end the item: what was decoded before is written, the CRC
// check then reports the item.
TEST_F(LzDecoderTest, DamagedStreamsEndTheItem) {
  const std::vector<uint8_t> lengths = EverySymbolLengths();
  {
    SCOPED_TRACE("a PPM block header");
    HandStream stream;
    stream.out.PutBits(0xFF, 8);
    for (int i = 0; i < 20; i++) stream.out.PutBits(0, 8);
    EXPECT_EQ(Decode(stream.Finish(), 10), "");
  }
  {
    SCOPED_TRACE("a filter record");
    HandStream stream;
    stream.Header(lengths);
    stream.Main('o');
    stream.Main('k');
    stream.Main(lz::kSymFilter);
    stream.Main('x');
    stream.EndItem();
    EXPECT_EQ(Decode(stream.Finish(), 3), "ok");
  }
  {
    SCOPED_TRACE("a repeat at the first code length");
    std::vector<uint8_t> lengthsOfLengths(20, 0);
    lengthsOfLengths[16] = 1;
    lengthsOfLengths[19] = 1;
    HandStream stream;
    stream.RawHeader(false, lengthsOfLengths, lengthsOfLengths, {{16, 0}, {19, 127}, {19, 127}, {19, 127}});
    for (int i = 0; i < 20; i++) stream.out.PutBits(0, 8);
    EXPECT_EQ(Decode(stream.Finish(), 10), "");
  }
  {
    SCOPED_TRACE("a table header cut short");
    HandStream stream;
    stream.Header(lengths);
    Bytes packed = stream.Finish();
    packed.resize(packed.size() / 2);
    EXPECT_EQ(Decode(packed, 10), "");
  }
}

// Cut or flipped at any place, a stream decodes to something or nothing,
// never more than the unpacked size, and the decoder stays inside its
// buffers (the sanitizer build checks that).
TEST_F(LzDecoderTest, TruncatedAndCorruptedStreamsStayInBounds) {
  std::vector<LzToken> tokens = Literals(RandomBytes(2000, 9));
  for (int i = 0; i < 300; i++) tokens.push_back(i % 3 ? Long(3 + i % 200, 1 + i * 7) : Rep(i % 4, 2 + i % 100));
  const std::string expected = ExpectedOutput(tokens);
  const Bytes packed = TokenStream(tokens);
  std::mt19937 random(42);
  for (int round = 0; round < 20; round++) {
    Bytes damaged = packed;
    if (round % 2) {
      damaged.resize(random() % damaged.size());
    } else {
      for (int k = 0; k < 4; k++) damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    }
    const std::string output = Decode(damaged, expected.size());
    EXPECT_LE(output.size(), expected.size());
  }
}

}  // namespace
}  // namespace vnk
