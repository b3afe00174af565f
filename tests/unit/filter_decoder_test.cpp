// Filter records inside LZ streams, decoded by the real decoder: the filter
// table and the pending list across flushes, window wrap and solid items,
// and damaged records, which end the item.
#include <gtest/gtest.h>

#include "filter_record_builder.h"
#include "lz_fixtures.h"
#include "pack/filter_program_bytes.h"
#include "unpack/filter_standard.h"

namespace vnk {
namespace {

using namespace testing;
using Data = std::vector<uint8_t>;

using Record = HandFilterRecord;

std::vector<uint8_t> EverySymbolLengths() {
  std::vector<uint8_t> lengths(lz::kTableLengths, 9);
  for (uint32_t i = lz::kMainSymbols; i < lz::kTableLengths; i++) lengths[i] = 5;
  for (uint32_t i = 0; i < lz::kDistSymbols; i++) lengths[lz::kMainSymbols + i] = 6;
  return lengths;
}

class Stream {
 public:
  explicit Stream(bool header = true) {
    if (header) {
      hand_.Header(EverySymbolLengths());
    } else {
      hand_.UseLengths(EverySymbolLengths());
    }
  }
  Stream& Filter(const Record& record) {
    hand_.Main(lz::kSymFilter);
    for (uint8_t b : record.Bytes()) hand_.Bits(b, 8);
    return *this;
  }
  Stream& Literals(const Data& data) {
    for (uint8_t b : data) hand_.Main(b);
    return *this;
  }
  // `count` × 258 copies of the last byte.
  Stream& Runs(uint32_t count) {
    hand_.Main(lz::kSymLongFirst + 27);
    hand_.Bits(31, 5);
    hand_.Dist(0);
    for (uint32_t i = 1; i < count; i++) hand_.Main(lz::kSymRepeatLast);
    return *this;
  }
  Bytes Finish(bool keepTables = false) {
    hand_.Main(lz::kSymBlockEnd);
    hand_.Bits(0, 1);
    hand_.Bits(keepTables ? 0 : 1, 1);
    return hand_.Finish();
  }

 private:
  HandStream hand_;
};

Data Code(StandardFilter type) { return pack::StandardFilterCode(type); }

Data X86Like(size_t size, uint32_t seed) {
  Data data(size);
  uint32_t state = seed;
  for (size_t i = 0; i < size; i++) {
    state = state * 1103515245 + 12345;
    data[i] = (state >> 24) % 5 == 0 ? 0xE8 : static_cast<uint8_t>(state >> 16);
  }
  // Calls whose targets are near: their relative form changes.
  for (size_t i = 0; i + 5 < size; i += 40) data[i] = 0xE8, data[i + 1] = 0x10, data[i + 2] = 0, data[i + 3] = 0, data[i + 4] = 0;
  return data;
}

std::string AsString(const Data& data) { return std::string(data.begin(), data.end()); }

class FilterDecoderTest : public ::testing::Test {
 protected:
  TestFolder folder_;
};

TEST_F(FilterDecoderTest, AnX86BlockIsRestoredBetweenPlainBytes) {
  const Data plain = X86Like(5000, 1);
  Data coded = plain;
  X86Transform(coded.data(), 5000, 3, false, true);  // the block starts after 3 bytes
  Stream stream;
  stream.Literals({'a', 'b', 'c'}).Filter({1, 0, false, 5000, {}, Code(StandardFilter::X86Call), {}});
  stream.Literals(coded).Literals({'x', 'y'});
  const std::string expected = "abc" + AsString(plain) + "xy";
  EXPECT_EQ(DecodeOne(stream.Finish(), expected.size(), folder_).output, expected);
}

// Two filters pending at once on different blocks, and two chained on one
// block (delta first, then upper case on its output).
TEST_F(FilterDecoderTest, SeveralPendingAndChainedFiltersRunInOrder) {
  const Data plain = X86Like(3000, 2);
  Data x86 = plain;
  X86Transform(x86.data(), 3000, 0, false, true);
  const std::string textString = "Filters Pending At Once, And Chained Ones, In VORNAK Streams.\n";
  const Data text(textString.begin(), textString.end());
  Data upper(2 * text.size());
  upper.resize(UpperCaseEncode(text.data(), upper.data(), static_cast<uint32_t>(text.size())));
  Data delta(upper.size());
  DeltaEncode(upper.data(), delta.data(), static_cast<uint32_t>(upper.size()), 2);
  const uint32_t chainLength = static_cast<uint32_t>(upper.size());

  Stream stream;
  stream.Filter({1, 0, false, 3000, {}, Code(StandardFilter::X86Call), {}});
  stream.Filter({2, 3000, false, chainLength, {{0, 2}}, Code(StandardFilter::Delta), {}});
  stream.Filter({3, 3000, false, chainLength, {}, Code(StandardFilter::UpperCase), {}});
  stream.Literals(x86).Literals(delta);
  const std::string expected = AsString(plain) + textString;
  EXPECT_EQ(DecodeOne(stream.Finish(), expected.size(), folder_).output, expected);
}

// A filtered block longer than the item: its output is cut at the item's
// size like any other output.
TEST_F(FilterDecoderTest, FilterOutputStopsAtTheItemsSize) {
  const Data plain = X86Like(2000, 3);
  Data coded = plain;
  X86Transform(coded.data(), 2000, 0, false, true);
  Stream stream;
  stream.Filter({1, 0, false, 2000, {}, Code(StandardFilter::X86Call), {}}).Literals(coded);
  const DecodedItem decoded = DecodeOne(stream.Finish(), 1500, folder_);
  EXPECT_EQ(decoded.output, AsString(Data(plain.begin(), plain.begin() + 1500)));
}

// The block starts 1,000 bytes before the window's end: the flush that the
// full window forces finds it incomplete and writes only what precedes it;
// the final flush copies it, across the window's end, to the machine.
TEST_F(FilterDecoderTest, AnIncompleteBlockWaitsAndAWrappingBlockIsCopiedWhole) {
  const uint32_t runs = (lz::kWindowSize - 1000) / 258;
  const uint32_t blockStart = 1 + runs * 258;
  Data plain(20000);
  for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i * i / 7);
  Data coded(plain.size());
  DeltaEncode(plain.data(), coded.data(), static_cast<uint32_t>(plain.size()), 1);
  Stream stream;
  stream.Literals({'r'}).Runs(runs);
  stream.Filter({1, 0, false, static_cast<int64_t>(plain.size()), {{0, 1}}, Code(StandardFilter::Delta), {}});
  stream.Literals(coded).Literals({'e', 'n', 'd'});
  const std::string expected = std::string(blockStart, 'r') + AsString(plain) + "end";
  const DecodedItem decoded = DecodeOne(stream.Finish(), expected.size(), folder_);
  ASSERT_EQ(decoded.output.size(), expected.size());
  EXPECT_TRUE(decoded.output == expected);
}

// A filter defined in one solid item is used by number in the next, without
// its code, with the block length the number used last; register 6 holds
// the position in the new item.
TEST_F(FilterDecoderTest, SolidItemsCarryFilterDefinitionsAndLengths) {
  const Data first = X86Like(2000, 3), second = X86Like(2000, 4);
  Data firstCoded = first, secondCoded = second;
  X86Transform(firstCoded.data(), 2000, 0, false, true);
  X86Transform(secondCoded.data(), 2000, 5, false, true);
  Stream one;
  one.Filter({1, 0, false, 2000, {}, Code(StandardFilter::X86Call), {}}).Literals(firstCoded);
  Stream two(false);
  two.Literals({1, 2, 3, 4, 5}).Filter({1, 0, false, -1, {}, {}, {}}).Literals(secondCoded);
  const std::vector<DecodedItem> decoded =
      DecodeItems({{one.Finish(true), 2000}, {two.Finish(), 2005, true}}, folder_);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_TRUE(decoded[0].output == AsString(first));
  EXPECT_TRUE(decoded[1].output == std::string("\1\2\3\4\5") + AsString(second));
}

// A program that is not a standard one runs in the interpreter, with the
// record's registers and data in the global area.
TEST_F(FilterDecoderTest, AnInterpretedProgramSeesTheRecordsRegistersAndData) {
  VmAssembler a;  // adds register 0 and the data's first byte to every byte
  auto loop = a.NewLabel(), end = a.NewLabel();
  a.Emit(kVmMoveZeroExtended, R(2), At(FilterVm::kGlobalAddress + FilterVm::kGlobalFixedSize));
  a.Emit(kVmAdd, R(2), R(0));
  a.Emit(kVmMove, R(1), I(0));
  a.Bind(loop);
  a.Emit(kVmCompare, R(1), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.EmitByte(kVmAdd, M(1), R(2));
  a.Emit(kVmIncrement, R(1));
  a.Jump(kVmJump, loop);
  a.Bind(end);
  a.Emit(kVmReturn);
  Stream stream;
  stream.Filter({1, 0, false, 4, {{0, 1}}, a.Code(), {2}}).Literals({'a', 'b', 'c', 'd'});
  EXPECT_EQ(DecodeOne(stream.Finish(), 4, folder_).output, "defg");
}

// Records that cannot be used end the item where they stand.
TEST_F(FilterDecoderTest, DamagedRecordsEndTheItem) {
  struct Case {
    const char* name;
    Record record;
  } cases[] = {
      {"number beyond the table", {5, 0, false, 10, {}, Code(StandardFilter::X86Call), {}}},
      {"code size 0", {1, 0, false, 10, {}, {}, {}}},
      {"code size 0x10000", {1, 0, false, 10, {}, Data(0x10000, 1), {}}},
  };
  for (const Case& c : cases) {
    Stream stream;
    stream.Literals({'o', 'k'}).Filter(c.record).Literals({'l', 'o', 's', 't'});
    EXPECT_EQ(DecodeOne(stream.Finish(), 6, folder_).output, "ok") << c.name;
  }
}

}  // namespace
}  // namespace vnk
