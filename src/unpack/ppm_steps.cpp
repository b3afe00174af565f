// PPM blocks inside the decoder's stream: their header, their byte input,
// and the PPM steps with the commands that follow the escape byte.
//
// A PPM block codes bytes with the model; one byte value, the escape (2
// unless a block header sets another), introduces a command instead:
//   escape 0        a new block header follows (LZ or PPM)
//   escape 2        the item ends
//   escape 3        a filter record follows in the PPM symbols (its bytes
//                   are symbols; filter_queue.h reads and queues it)
//   escape 4 b1-b4  a match of b4 + 32 bytes at distance b1:b2:b3 + 2
//   escape 5 b      a run: b + 4 copies of the last byte
//   escape other    the escape value itself, as a literal
// The model reads whole bytes straight from the decoder's input buffer, so a
// PPM block and the LZ blocks around it share one position in the stream.
#include "unpack/lz_damage.h"
#include "unpack/lz_decoder.h"
#include "format/ppm_format.h"
#include "unpack/window_copy.h"

namespace vnk {

using namespace lz;

namespace {

using namespace ppm;


// A filter record inside a PPM block: each of its bytes is one symbol of the
// model, and a symbol the model cannot decode fails the record.
bool ReadPpmFilterRecord(PpmDecoder& ppm, FilterQueue& filters, uint32_t decodePos, uint32_t flushedPos) {
  class Source final : public FilterRecordSource {
   public:
    explicit Source(PpmDecoder& ppm) : ppm_(ppm) {}
    int NextByte(RecordByte) override { return ppm_.DecodeByte(); }

   private:
    PpmDecoder& ppm_;
  } source(ppm);
  return filters.ReadFilterRecord(source, decodePos, flushedPos);
}

}  // namespace

// The model's byte input: topped up when the position nears the buffer's end
// (the 30 bytes the LZ steps keep as margin), and zero bytes, without moving
// on, once it has run past the buffer, which only a stream that ended early
// does (the main loop then stops the item).
uint8_t LzDecoder::PpmInput::NextByte() {
  constexpr int32_t kRefillAbove = BitReader::kBufferSize - kPpmInputMargin;
  BitReader& input = decoder_.input_;
  if (input.position > kRefillAbove) decoder_.RefillInput();
  if (input.position >= BitReader::kBufferSize) {
    input.position = BitReader::kBufferSize + 1;
    return 0;
  }
  return input.buffer[input.position++];
}

bool LzDecoder::StartPpmBlock() {
  // The header and the range decoder read whole bytes.
  input_.SkipBits((8 - input_.bitOffset) & 7);
  STOP_DAMAGED_ITEM_IF(!ppm_.StartBlock(ppmInput_, ppmEscape_));
  return true;
}

bool LzDecoder::DecodePpmRun() {
  do {
    const int symbol = ppm_.DecodeByte();
    STOP_DAMAGED_ITEM_IF(symbol < 0);
    if (symbol != ppmEscape_) {
      window_[decodePos_++ & kWindowMask] = static_cast<uint8_t>(symbol);
      continue;
    }
    const int command = ppm_.DecodeByte();
    STOP_DAMAGED_ITEM_IF(command < 0);
    switch (command) {
      case kNewBlock:
        if (!ReadCodeTables()) return false;
        if (blockKind_ != BlockKind::Ppm) return true;
        break;
      case kItemEnd:
        return false;
      case kFilterRecord:
        STOP_DAMAGED_ITEM_IF(!ReadPpmFilterRecord(ppm_, filters_, decodePos_ & kWindowMask, flushedPos_ & kWindowMask));
        break;
      case kMatch: {
        int b[4];
        for (int& value : b) {
          value = ppm_.DecodeByte();
          STOP_DAMAGED_ITEM_IF(value < 0);
        }
        const uint32_t distance = (static_cast<uint32_t>(b[0]) << 16 | b[1] << 8 | b[2]) + kMatchMinDistance;
        CopyPpmMatch(b[3] + kMatchMinLength, distance);
        break;
      }
      case kRun: {
        const int length = ppm_.DecodeByte();
        STOP_DAMAGED_ITEM_IF(length < 0);
        CopyPpmMatch(length + kRunMinLength, 1);
        break;
      }
      default:
        window_[decodePos_++ & kWindowMask] = static_cast<uint8_t>(symbol);
        break;
    }
  } while (input_.position <= readBorder_ && !NeedsFlush());
  return true;
}

// The same copy as an LZ match: a distance shorter than the length repeats
// the pattern.
void LzDecoder::CopyPpmMatch(uint32_t length, uint32_t distance) {
  CopyMatch(window_, decodePos_, length, distance);
  decodePos_ += length;
}

}  // namespace vnk
