// The pending-filter list: filters run by a flush leave empty slots, which
// the next record closes up before taking the first free one; without empty
// slots a record is appended. The flush walks the list in this order.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pack/filter_record_writer.h"
#include "unpack/filter_queue.h"

namespace vnk {
namespace {

class RecordBytes final : public FilterRecordSource {
 public:
  explicit RecordBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int NextByte(RecordByte) override { return at_ < bytes_.size() ? bytes_[at_++] : -1; }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

class FilterQueueTest : public ::testing::Test {
 protected:
  // Queues an x86 filter whose block starts `start` bytes ahead; the start
  // names the filter in the list.
  void Queue(uint32_t start) {
    RecordBytes record(writer_.Record({StandardFilter::X86Call, 64, 0, 0}, start));
    ASSERT_TRUE(queue_.ReadFilterRecord(record, 0, 0));
  }
  // The list by block start, 0 standing for an empty slot.
  std::vector<uint32_t> Starts() {
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < queue_.PendingCount(); i++) {
      const PendingFilter* filter = queue_.Pending(i);
      starts.push_back(filter ? filter->rangeStart : 0);
    }
    return starts;
  }
  void Run(uint32_t index) { queue_.RunPendingChain(index, 0); }

  pack::FilterRecordWriter writer_;
  FilterQueue queue_;
};

TEST_F(FilterQueueTest, RecordsCloseUpEmptySlotsOrAppend) {
  Queue(100);
  Queue(200);
  Queue(300);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{100, 200, 300}));
  Run(1);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{100, 0, 300}));
  Queue(400);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{100, 300, 400}));
  Queue(500);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{100, 300, 400, 500}));
  Run(0);
  Run(2);
  Queue(600);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{300, 500, 600, 0}));
  Queue(700);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{300, 500, 600, 700}));
  Queue(800);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{300, 500, 600, 700, 800}));
  writer_.Reset();
  queue_.ClearFilters();
  Queue(900);
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{900}));
}

// A new filter's program is part of its record. Code said to run past the
// record's body is damage: read as zeroes, it would let records of a few
// bytes load programs of up to 64 KiB each, which in a PPM block (where a
// record's bytes may take almost no input) kept the decoder busy for hours.
TEST_F(FilterQueueTest, RecordsWhoseCodeRunsPastTheirBodyAreRefused) {
  const std::vector<uint8_t> whole = writer_.Record({StandardFilter::X86Call, 64, 0, 0}, 100);
  // The body length: 1 to 6 in the first byte, 7 + the next byte, or the
  // next two bytes (the writer's x86 record takes the middle form).
  ASSERT_EQ((whole[0] & 7) + 1, 7u);
  for (const uint32_t cut : {0u, 1u, 8u}) {
    std::vector<uint8_t> bytes(whole.begin(), whole.end() - cut);
    bytes[1] = static_cast<uint8_t>(bytes[1] - cut);
    RecordBytes record(bytes);
    FilterQueue queue;
    EXPECT_EQ(queue.ReadFilterRecord(record, 0, 0), cut == 0) << "code cut by " << cut;
  }
}

}  // namespace
}  // namespace vnk
