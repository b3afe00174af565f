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

#include "unpack/lz_decoder.h"

namespace vnk {

using namespace lz;

namespace {

uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t chunk;
  std::memcpy(&chunk, from, 8);
  std::memcpy(to, &chunk, 8);
}

// window[pos] = window[pos - distance] for `length` bytes in increasing
// order, so that a distance shorter than the length repeats the pattern.
inline void CopyMatch(uint8_t* window, uint32_t pos, uint32_t length, uint32_t distance) {
  const uint32_t to = pos & kWindowMask;
  const uint32_t from = (pos - distance) & kWindowMask;
  if (to == from) return;  // a distance of 0 or of the whole window copies each byte onto itself
  if (to + length > kWindowSize || from + length > kWindowSize) {
    for (uint32_t i = 0; i < length; i++) window[(to + i) & kWindowMask] = window[(from + i) & kWindowMask];
    return;
  }
  uint8_t* out = window + to;
  const uint8_t* in = window + from;
  if (from > to) {
    // The source lies ahead (a distance near the whole window): each byte
    // is read before the copy reaches it, which is what memmove does.
    std::memmove(out, in, length);
    return;
  }
  if (to - from >= 8 && length >= 8) {
    // Eight bytes at a time read only bytes that are final already: the
    // source is at least eight bytes behind the destination.
    uint32_t done = 0;
    for (; done + 8 <= length; done += 8) Copy8(out + done, in + done);
    // The last chunk ends exactly at the match end; it rewrites bytes of the
    // previous chunk with the final values they already have.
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
  uint32_t pos = decodePos_;
  // The recent distances as four scalars: an array indexed by the repeat
  // number would live in memory.
  uint32_t dist0 = recentDists_[0], dist1 = recentDists_[1], dist2 = recentDists_[2], dist3 = recentDists_[3];
  uint32_t lastDist = prevMatchDist_;
  uint32_t lastLength = prevMatchLen_;
  uint32_t lowValue = lowBitsValue_;
  uint32_t lowRepeats = lowBitsRepeats_;
  int32_t readBorder = readBorder_;
  const uint32_t flushed = flushedPos_;

  // The bit buffer: the next bitsLeft bits of the stream in the top of
  // `bits`, followed by more stream bits or zeroes; `next` is the first byte
  // not yet loaded in full.
  const uint8_t* next;
  uint64_t bits;
  uint32_t bitsLeft;
  auto start = [&](uint32_t bitPosition) {
    next = in + (bitPosition >> 3);
    bits = LoadBigEndian64(next) << (bitPosition & 7);
    bitsLeft = 8 * 8 - 8 - (bitPosition & 7);
    next += 7;
  };
  auto bitPosition = [&] { return static_cast<uint32_t>((next - in) * 8 - bitsLeft); };
  // At least 56 bits after a refill: one whole step but for a long match,
  // which refills once more after its length.
  auto refill = [&] {
    bits |= LoadBigEndian64(next) >> bitsLeft;
    next += (63 - bitsLeft) >> 3;
    bitsLeft |= 56;
  };
  auto consume = [&](uint32_t count) {
    bits <<= count;
    bitsLeft -= count;
  };
  auto readBits = [&](uint32_t count) {
    const uint32_t value = static_cast<uint32_t>(bits >> 48) >> (16 - count);
    consume(count);
    return value;
  };
  auto decode = [&](const PrefixTable& table) {
    const DecodedSymbol decoded = LookUpSymbol(table, static_cast<uint32_t>(bits >> 48));
    consume(decoded.length);
    return decoded.symbol;
  };
  auto save = [&] {
    input_.SetBitPosition(bitPosition());
    decodePos_ = pos;
    recentDists_[0] = dist0;
    recentDists_[1] = dist1;
    recentDists_[2] = dist2;
    recentDists_[3] = dist3;
    prevMatchDist_ = lastDist;
    prevMatchLen_ = lastLength;
    lowBitsValue_ = lowValue;
    lowBitsRepeats_ = lowRepeats;
  };
  auto match = [&](uint32_t length, uint32_t distance) {
    lastDist = distance;
    lastLength = length;
    CopyMatch(window, pos, length, distance);
    pos += length;
  };
  auto pushDistance = [&](uint32_t distance) {
    dist3 = dist2;
    dist2 = dist1;
    dist1 = dist0;
    dist0 = distance;
  };

  start(input_.BitPosition());
  do {
    refill();
    const uint32_t symbol = decode(mainTable_);
    if (symbol < 256) {
      window[pos & kWindowMask] = static_cast<uint8_t>(symbol);
      pos++;
    } else if (symbol >= kSymLongFirst) {
      const Slot& lengthSlot = kLengthSlots[symbol - kSymLongFirst];
      uint32_t length = lengthSlot.base + kMinLongLength + readBits(lengthSlot.bits);
      refill();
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
      // Repeat k moves recent distance k to the front.
      uint32_t distance = dist0;
      switch (symbol - kSymRepFirst) {
        case 3:
          distance = dist3;
          dist3 = dist2;
          dist2 = dist1;
          dist1 = dist0;
          break;
        case 2:
          distance = dist2;
          dist2 = dist1;
          dist1 = dist0;
          break;
        case 1:
          distance = dist1;
          dist1 = dist0;
          break;
      }
      dist0 = distance;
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
        start(input_.BitPosition());
        lowValue = lowBitsValue_;
        lowRepeats = lowBitsRepeats_;
        readBorder = readBorder_;
      } else {
        // The item ends; the second bit says whether the next solid item
        // keeps these tables (0) or starts with a block header (1).
        haveTables_ = readBits(1) == 0;
        save();
        return false;
      }
    } else {
      // Main symbol 257: a filter record, read from the stream as it stands.
      save();
      if (!ReadFilterRecord()) return false;
      start(input_.BitPosition());
      readBorder = readBorder_;
    }
  } while (static_cast<int32_t>(bitPosition() >> 3) <= readBorder && pos - flushed <= kWindowSize - kFlushMargin);
  save();
  return true;
}

}  // namespace vnk
