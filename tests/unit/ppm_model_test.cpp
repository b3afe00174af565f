// The PPM model through its two coders: what the encoder codes, the decoder
// reads back, over data kinds, orders and heap sizes that make the model
// restart, and the block header's fields.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "pack/ppm_encoder.h"
#include "ppm_corpora.h"
#include "unpack/ppm_decoder.h"

namespace vnk {
namespace {

using namespace testing;

// Bytes of a vector, then zeroes.
class MemoryInput : public PpmByteInput {
 public:
  // Keeps a reference, so the vector must outlive the input.
  explicit MemoryInput(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Past the end it yields 0 and still counts the read, so position() shows how many bytes the
  // decoder asked for, even beyond the data.
  uint8_t NextByte() override { return position_ < bytes_.size() ? bytes_[position_++] : (position_++, 0); }
  size_t position() const { return position_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

std::vector<uint8_t> Encode(const std::string& data, uint32_t order, uint32_t memoryMiB) {
  std::vector<uint8_t> out;
  pack::PpmEncoder encoder(out);
  // The third argument is the escape byte, 2, written into the block header.
  encoder.StartBlock(order, memoryMiB, 2);
  for (char c : data) EXPECT_TRUE(encoder.EncodeByte(static_cast<uint8_t>(c)));
  encoder.FinishBlock();
  return out;
}

// Reads until `size` bytes are out or DecodeByte returns a negative value, and gives "(no model)"
// when the header is rejected; `consumed` counts every byte asked for, including reads past the
// end.
std::string Decode(const std::vector<uint8_t>& packed, size_t size, size_t* consumed = nullptr) {
  MemoryInput input(packed);
  PpmDecoder decoder;
  uint8_t escape = 0;
  if (!decoder.StartBlock(input, escape)) return "(no model)";
  std::string out;
  while (out.size() < size) {
    const int c = decoder.DecodeByte();
    if (c < 0) break;
    out += static_cast<char>(c);
  }
  if (consumed) *consumed = input.position();
  return out;
}

struct RoundTrip {
  const char* name;
  std::string data;
  uint32_t order;
  uint32_t memoryMiB;
};

TEST(PpmModelTest, WhatTheEncoderCodesTheDecoderReadsBack) {
  const std::string text = PpmText(300000, 1);
  const std::string binary = PpmBinary(300000, 2);
  const std::string noise = PpmNoise(200000, 3);
  const RoundTrip cases[] = {
      {"text order 2", text, 2, 16},       {"text order 8", text, 8, 16},
      {"text order 64", text, 64, 16},     {"binary order 8", binary, 8, 16},
      {"binary order 64", binary, 64, 64}, {"noise order 8", noise, 8, 1},
      {"noise order 2", noise, 2, 1},      {"text order 64, 1 MiB", PpmText(1500000, 4), 64, 1},
      {"binary order 16, 1 MiB", PpmBinary(1500000, 5), 16, 1},
      {"single byte", std::string(1, 'x'), 6, 1},
      {"one byte value only", std::string(100000, '\0'), 8, 1},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> packed = Encode(c.data, c.order, c.memoryMiB);
    size_t consumed = 0;
    EXPECT_TRUE(Decode(packed, c.data.size(), &consumed) == c.data);
    // The decoder reads exactly the block: whatever follows it is the next
    // block header.
    EXPECT_EQ(consumed, packed.size());
  }
}

TEST(PpmModelTest, TextPacksSmallerThanThreeBitsAByte) {
  const std::string text = PpmText(200000, 7);
  // The packed bits must be fewer than three per input byte; for 200000 bytes, the packed block
  // must be under 75000 bytes.
  EXPECT_LT(Encode(text, 8, 16).size() * 8, text.size() * 3);
}

TEST(PpmModelTest, HeaderFieldsGiveTheirOrdersAndSizes) {
  struct Field {
    uint32_t field;
    uint32_t order;
  };
  // Fields 0 to 15 give order field + 1, while 16 gives 19 and 31 gives 64.
  for (const Field f : {Field{0, 1}, Field{1, 2}, Field{14, 15}, Field{15, 16}, Field{16, 19}, Field{31, 64}}) {
    EXPECT_EQ(ppm::OrderOfField(f.field), f.order) << f.field;
  }
  // Heap byte b gives b + 1 MiB at both ends: 0 gives 1 MiB and 255 gives 256 MiB.
  EXPECT_EQ(ppm::HeapSizeOfByte(0), 1u << 20);
  EXPECT_EQ(ppm::HeapSizeOfByte(255), 256u << 20);
  for (const uint32_t order : {2u, 8u, 16u, 19u, 64u}) EXPECT_EQ(pack::RepresentableOrder(order), order);
  // Orders 17 and 63 cannot be written as a field, so they come down to 16 and 61.
  EXPECT_EQ(pack::RepresentableOrder(17), 16u);
  EXPECT_EQ(pack::RepresentableOrder(63), 61u);
}

TEST(PpmModelTest, HeaderWithoutModelBeforeAnyModelFails) {
  // 0x80 without 0x20 continues a model, and a fresh decoder has none, so StartBlock fails.
  const std::vector<uint8_t> header = {0x80, 0, 0, 0, 0, 0};
  MemoryInput input(header);
  PpmDecoder decoder;
  uint8_t escape = 2;
  EXPECT_FALSE(decoder.StartBlock(input, escape));
}

TEST(PpmModelTest, OrderFieldZeroReleasesTheModel) {
  const std::string text = PpmText(1000, 9);
  std::vector<uint8_t> packed = Encode(text, 6, 1);
  PpmDecoder decoder;
  uint8_t escape = 0;
  MemoryInput first(packed);
  ASSERT_TRUE(decoder.StartBlock(first, escape));
  // 0x20 asks for a new model, but an order field of 0 makes StartBlock fail; the check below
  // shows that the earlier model is gone as well.
  const std::vector<uint8_t> orderOne = {0x80 | 0x20, 0, 0, 0, 0, 0};
  MemoryInput second(orderOne);
  EXPECT_FALSE(decoder.StartBlock(second, escape));
  // Gone: a header that continues the model has nothing to continue.
  const std::vector<uint8_t> goOn = {0x80, 0, 0, 0, 0};
  MemoryInput third(goOn);
  EXPECT_FALSE(decoder.StartBlock(third, escape));
}

TEST(PpmModelTest, EscapeFlagSetsTheEscapeByteAndItsAbsenceKeepsIt) {
  // 0x40 puts an escape byte in the header, here 77, and order field 5 asks for order 6.
  const std::vector<uint8_t> withEscape = {0x80 | 0x40 | 0x20 | 5, 0, 77, 0, 0, 0, 0};
  PpmDecoder decoder;
  uint8_t escape = 2;
  MemoryInput first(withEscape);
  ASSERT_TRUE(decoder.StartBlock(first, escape));
  EXPECT_EQ(escape, 77);
  // Without 0x40, the escape byte set by the previous header stays.
  const std::vector<uint8_t> without = {0x80, 0, 0, 0, 0};
  MemoryInput second(without);
  ASSERT_TRUE(decoder.StartBlock(second, escape));
  EXPECT_EQ(escape, 77);
}

// Garbage after a valid header: the decoder either fails or yields bytes,
// but always stays within its heap (the sanitizer builds check that).
TEST(PpmModelTest, GarbageDecodesWithoutLeavingTheModel) {
  const std::string noise = PpmNoise(20000, 11);
  for (const uint32_t order : {2u, 8u, 64u}) {
    std::vector<uint8_t> packed(2 + noise.size());
    // The header asks for a new model, with the order field at order - 1 up to 16, or 31 for order
    // 64.
    packed[0] = static_cast<uint8_t>(0x80 | 0x20 | (order <= 16 ? order - 1 : 31));
    std::copy(noise.begin(), noise.end(), packed.begin() + 2);
    // The 200000 limit ends the loop even if the garbage keeps decoding to bytes.
    const std::string out = Decode(packed, 200000);
    EXPECT_LE(out.size(), 200000u);
  }
}

}  // namespace
}  // namespace vnk
