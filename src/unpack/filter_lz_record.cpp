// Filter records inside an LZ block (after main symbol 257): a record's bytes
// are 8 bits each, read from the bit stream where the symbol left it.
#include "unpack/lz_decoder.h"

namespace vnk {

using namespace lz;

bool LzDecoder::ReadFilterRecord() {
  // Records are longer than the margin the LZ steps keep, so the input is
  // refilled before each body byte that might lie beyond the bytes held; only
  // the last byte may be read from a buffer that cannot be refilled.
  class Source final : public FilterRecordSource {
   public:
    explicit Source(LzDecoder& decoder) : decoder_(decoder) {}
    int NextByte(RecordByte which) override {
      if (which != RecordByte::Header && decoder_.input_.position >= decoder_.inputTop_ - 1 &&
          !decoder_.RefillInput() && which == RecordByte::Body) {
        return -1;
      }
      const int byte = static_cast<int>(decoder_.input_.PeekBits() >> 8);
      decoder_.input_.SkipBits(8);
      return byte;
    }

   private:
    LzDecoder& decoder_;
  } source(*this);
  return filters_.ReadFilterRecord(source, decodePos_ & kWindowMask, flushedPos_ & kWindowMask);
}

}  // namespace vnk
