// The writer's filter records read back by the decoder's own filter queue:
// each record must name the block, length, registers and standard program
// the writer meant, whatever the writer chose to leave out (the number, the
// length, the code), also when its table runs on across solid items.
#include <gtest/gtest.h>

#include "pack/filter_record_writer.h"
#include "unpack/filter_queue.h"

namespace vnk {
namespace {

// The bytes of one record, handed to the queue as a stream would.
class BytesSource final : public FilterRecordSource {
 public:
  explicit BytesSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int NextByte(RecordByte) override { return at_ < bytes_.size() ? bytes_[at_++] : -1; }
  bool AllRead() const { return at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

struct Step {
  bool newItem;  // a non-solid item starts: both sides forget their filters
  pack::FilterUse use;
  uint32_t startOffset;
};

constexpr uint32_t kDecodePos = 1000;

StandardFilter TypeOf(const PendingFilter& filter) {
  const VmCommand& first = filter.program->commands[0];
  return first.opcode == kVmStandardFilter ? static_cast<StandardFilter>(first.op1.value) : StandardFilter::None;
}

TEST(FilterRecordWriterTest, DecoderReadsWhatTheWriterMeant) {
  using F = StandardFilter;
  const Step steps[] = {
      {true, {F::X86Call, 0x38000, 0, 0}, 0},        // a new number, sent without a number
      {false, {F::X86Call, 0x38000, 0, 0}, 5},       // the same: no number, no length, no code
      {false, {F::X86Call, 0x1234, 0, 0}, 17},       // a shorter last block
      {false, {F::Delta, 0x1C000, 12, 0}, 258},      // a second number, a far start, a register
      {false, {F::X86Call, 0x1234, 0, 0}, 259},      // back to the first number
      {false, {F::Rgb, 0x1BF80, 603, 2}, 0},         // two registers
      {false, {F::Delta, 0x1C000, 3, 0}, 1},         // other channels, same length
      {true, {F::Audio, 999, 4, 0}, 0},              // a fresh item: number 0 again
      {false, {F::UpperCase, 0xFFFF, 0, 0}, 259},
      {false, {F::X86CallJump, 70000, 0, 0}, 2},     // a length beyond 16 bits
  };
  pack::FilterRecordWriter writer;
  FilterQueue queue;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(step.use.type) << " offset " << step.startOffset);
    if (step.newItem) {
      writer.Reset();
      queue.ClearFilters();
    }
    const std::vector<uint8_t> record = writer.Record(step.use, step.startOffset);
    BytesSource source(record);
    ASSERT_TRUE(queue.ReadFilterRecord(source, kDecodePos, kDecodePos));
    EXPECT_TRUE(source.AllRead());
    const PendingFilter& filter = *queue.Pending(queue.PendingCount() - 1);
    EXPECT_EQ(filter.rangeStart, kDecodePos + step.startOffset);
    EXPECT_EQ(filter.rangeLength, step.use.blockLength);
    EXPECT_FALSE(filter.deferOnce);
    EXPECT_EQ(filter.startRegs[0], step.use.reg0);
    EXPECT_EQ(filter.startRegs[1], step.use.reg1);
    EXPECT_EQ(filter.startRegs[4], step.use.blockLength);
    EXPECT_EQ(TypeOf(filter), step.use.type);
  }
}

TEST(FilterRecordWriterTest, RepeatedUseIsShort) {
  // The second record of the same block kind names nothing but its start.
  pack::FilterRecordWriter writer;
  const pack::FilterUse use{StandardFilter::Delta, 0x1C000, 4, 0};
  EXPECT_GT(writer.Record(use, 0).size(), 29u);
  // The first byte, then 19 bits: the start, the register mask, the channels.
  EXPECT_EQ(writer.Record(use, 3).size(), 4u);
}

}  // namespace
}  // namespace vnk
