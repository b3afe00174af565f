// The LZ steps: one main symbol and the fields that follow it, turned into a
// literal, a match or the end of a block.
//
// This is the decoder's hot loop. It copies the state it touches into locals
// (bit position, window position, recent distances) so that the compiler can
// keep them in registers across the byte stores into the window, and writes
// them back whenever it leaves the loop or calls out (a new block header).
// Each step begins with the two checks the outer loop would make; a run ends
// as soon as one of them is due, never before the first step, so the outer
// loop always makes progress.
#include <cstring>

#include "unpack/lz_damage.h"
#include "unpack/lz_decoder.h"

namespace vnk {

using namespace lz;

namespace {

void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t chunk;
  std::memcpy(&chunk, from, 8);
  std::memcpy(to, &chunk, 8);
}

// window[pos] = window[pos - distance] for `length` bytes in increasing
// order, so that a distance shorter than the length repeats the pattern.
void CopyMatch(uint8_t* window, uint32_t pos, uint32_t length, uint32_t distance) {
  const uint32_t to = pos & kWindowMask;
  const uint32_t from = (pos - distance) & kWindowMask;
  if (to == from) return;  // a distance of 0 or of the whole window copies each byte onto itself
  if (to + length > kWindowSize || from + length > kWindowSize) {
    for (uint32_t i = 0; i < length; i++) window[(to + i) & kWindowMask] = window[(from + i) & kWindowMask];
    return;
  }
  uint8_t* out = window + to;
  const uint8_t* in = window + from;
  // Eight bytes at a time read only bytes that are final already: the source
  // is ahead of the destination, or at least eight bytes behind it.
  if ((from > to || to - from >= 8) && length >= 8) {
    uint32_t done = 0;
    for (; done + 8 <= length; done += 8) Copy8(out + done, in + done);
    // The last chunk ends exactly at the match end; it may rewrite bytes of
    // the previous chunk with the values they already have.
    if (done < length) Copy8(out + length - 8, in + length - 8);
    return;
  }
  if (to - from == 1) {
    std::memset(out, in[0], length);
    return;
  }
  for (uint32_t i = 0; i < length; i++) out[i] = in[i];
}

}  // namespace

bool LzDecoder::DecodeLzRun() {
  const uint8_t* const in = input_.buffer;
  uint8_t* const window = window_;
  uint32_t bitPos = input_.BitPosition();
  uint32_t pos = decodePos_;
  uint32_t dists[4] = {recentDists_[0], recentDists_[1], recentDists_[2], recentDists_[3]};
  uint32_t lastDist = prevMatchDist_;
  uint32_t lastLength = prevMatchLen_;
  uint32_t lowValue = lowBitsValue_;
  uint32_t lowRepeats = lowBitsRepeats_;
  const uint32_t flushed = flushedPos_;

  auto save = [&] {
    input_.SetBitPosition(bitPos);
    decodePos_ = pos;
    std::memcpy(recentDists_, dists, sizeof dists);
    prevMatchDist_ = lastDist;
    prevMatchLen_ = lastLength;
    lowBitsValue_ = lowValue;
    lowBitsRepeats_ = lowRepeats;
  };
  auto peek = [&] { return BitReader::PeekAt(in, bitPos); };
  auto readBits = [&](uint32_t count) {
    const uint32_t value = peek() >> (16 - count);
    bitPos += count;
    return value;
  };
  auto decode = [&](const PrefixTable& table) {
    const DecodedSymbol decoded = LookUpSymbol(table, peek());
    bitPos += decoded.length;
    return decoded.symbol;
  };
  auto match = [&](uint32_t length, uint32_t distance) {
    lastDist = distance;
    lastLength = length;
    CopyMatch(window, pos, length, distance);
    pos += length;
  };
  auto pushDistance = [&](uint32_t distance) {
    dists[3] = dists[2];
    dists[2] = dists[1];
    dists[1] = dists[0];
    dists[0] = distance;
  };

  do {
    const uint32_t symbol = decode(mainTable_);
    if (symbol < 256) {
      window[pos & kWindowMask] = static_cast<uint8_t>(symbol);
      pos++;
    } else if (symbol >= kSymLongFirst) {
      const Slot& lengthSlot = kLengthSlots[symbol - kSymLongFirst];
      uint32_t length = lengthSlot.base + kMinLongLength + readBits(lengthSlot.bits);
      const uint32_t slot = decode(distTable_);
      const Slot& distSlot = kDistanceSlots.slot[slot];
      uint32_t distance = distSlot.base + 1;
      if (slot >= kFirstLowDistSlot) {
        // The high bits come straight from the stream, the low 4 bits from
        // the low-distance code (or its repeat).
        if (distSlot.bits > 4) distance += readBits(distSlot.bits - 4) << 4;
        if (lowRepeats > 0) {
          lowRepeats--;
          distance += lowValue;
        } else {
          const uint32_t low = decode(lowDistTable_);
          if (low == kLowDistRepeat) {
            lowRepeats = kLowDistRepeatCount;
            distance += lowValue;
          } else {
            distance += low;
            lowValue = low;
          }
        }
      } else if (distSlot.bits > 0) {
        distance += readBits(distSlot.bits);
      }
      if (distance >= kLongDistance1) {
        length++;
        if (distance >= kLongDistance2) length++;
      }
      pushDistance(distance);
      match(length, distance);
    } else if (symbol >= kSymShortFirst) {
      const Slot& slot = kShortSlots[symbol - kSymShortFirst];
      const uint32_t distance = slot.base + 1 + readBits(slot.bits);
      pushDistance(distance);
      match(kShortLength, distance);
    } else if (symbol >= kSymRepFirst) {
      const uint32_t k = symbol - kSymRepFirst;
      const uint32_t distance = dists[k];
      for (uint32_t j = k; j > 0; j--) dists[j] = dists[j - 1];
      dists[0] = distance;
      const Slot& slot = kLengthSlots[decode(repLenTable_)];
      match(slot.base + kMinRepLength + readBits(slot.bits), distance);
    } else if (symbol == kSymRepeatLast) {
      if (lastLength != 0) match(lastLength, lastDist);
    } else if (symbol == kSymBlockEnd) {
      if (readBits(1)) {
        // New tables follow and the item goes on.
        haveTables_ = false;
        save();
        if (!ReadCodeTables()) return false;
        if (blockKind_ != BlockKind::Lz) return true;
        bitPos = input_.BitPosition();
        lowValue = lowBitsValue_;
        lowRepeats = lowBitsRepeats_;
      } else {
        // The item ends; the second bit says whether the next solid item
        // keeps these tables (0) or starts with a block header (1).
        haveTables_ = readBits(1) == 0;
        save();
        return false;
      }
    } else {
      // Main symbol 257, a filter record: not decoded by this build.
      save();
      STOP_DAMAGED_ITEM_IF(true);
    }
  } while (static_cast<int32_t>(bitPos >> 3) <= readBorder_ && pos - flushed <= kWindowSize - kFlushMargin);
  save();
  return true;
}

}  // namespace vnk
