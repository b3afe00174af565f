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
//
// Its speed comes from three things. Each prefix code decodes with its slot
// (lz_step_tables.h), so a match's fields take one table entry each. Table
// entries are looked up before the bit buffer's refill and before the
// branch on the symbol kind, so those loads overlap what comes before them.
// And matches are copied in whole 16-byte chunks without branching on their
// length, which modern processors would mispredict for nearly every match.
#include <cstring>

#include "crypt/crypt_kernels.h"
#include "unpack/lz_decoder.h"
#include "unpack/window_copy.h"

namespace vnk {

using namespace lz;

namespace {

uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

}  // namespace

bool LzDecoder::DecodeLzRun() {
#if defined(__x86_64__)
  if (CpuHasBmi2()) return RunLzStepsBmi2();
#endif
  return RunLzSteps();
}

#if defined(__x86_64__)
VNK_SIMD_FUNCTION("bmi2") bool LzDecoder::RunLzStepsBmi2() { return RunLzSteps(); }
#endif

// Inlined into both forms above.
__attribute__((always_inline)) inline bool LzDecoder::RunLzSteps() {
  const uint8_t* const in = input_.buffer;
  uint8_t* const window = window_;
  uint32_t pos = decodePos_;
  // What only matches use (recent distances, the last match, the low
  // distance bits) stays in the object: loaded when a match needs it, it
  // leaves the registers to what every step uses.
  uint32_t* const dists = recentDists_;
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
  // The bits of a whole table entry: the shift takes the entry as it is
  // (ConsumeCount), only the count of bits left needs the total.
  auto consumeEntry = [&](uint32_t entry) {
    bits <<= ConsumeCount(entry);
    bitsLeft -= entry & MainStep::kTotalMask;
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
  };
  auto match = [&](uint32_t length, uint32_t distance) {
    prevMatchDist_ = distance;
    prevMatchLen_ = length;
    CopyMatch(window, pos, length, distance);
    pos += length;
  };
  auto pushDistance = [&](uint32_t distance) {
    dists[3] = dists[2];
    dists[2] = dists[1];
    dists[1] = dists[0];
    dists[0] = distance;
  };

  // Every step starts with at least 12 bits in the buffer, so the first
  // table index can be taken before the refill and both loads overlap; the
  // same holds for the distance code after the main symbol.
  start(input_.BitPosition());
  uint32_t step = mainSteps_[bits >> 52];
  do {
    refill();
    if (__builtin_expect(step == 0, 0)) step = MainStepFor(LookUpSymbol(mainTable_, static_cast<uint32_t>(bits >> 48)));
    const uint32_t total = step & MainStep::kTotalMask;
    const uint32_t extra = ExtraBits(bits, total, (step >> MainStep::kExtraShift) & 7);
    consumeEntry(step);
    // A literal takes no more bits, so the next entry can be looked up
    // before the branch on the symbol is resolved.
    const uint32_t following = mainSteps_[bits >> 52];
    if (step < MainStep::kFirstNonLiteral) {
      window[pos & kWindowMask] = static_cast<uint8_t>(step >> MainStep::kSymbolShift);
      pos++;
      step = following;
      continue;  // to the loop's checks
    }
    const uint32_t symbol = (step >> MainStep::kSymbolShift) & MainStep::kSymbolMask;
    const uint32_t base = step >> MainStep::kBaseShift;
    if (symbol >= kSymLongFirst) {
      uint32_t length = base + extra;
      uint32_t distStep = distSteps_[bits >> 52];
      refill();
      if (__builtin_expect(distStep == 0, 0)) {
        distStep = DistanceStepFor(LookUpSymbol(distTable_, static_cast<uint32_t>(bits >> 48)));
      }
      const uint32_t distTotal = distStep & DistanceStep::kTotalMask;
      const uint32_t direct = ExtraBits(bits, distTotal, (distStep >> DistanceStep::kDirectShift) & 31);
      consumeEntry(distStep);
      uint32_t distance = (distStep >> DistanceStep::kBaseShift) + direct;
      if (distStep & DistanceStep::kLowFlag) {
        // The high bits came straight from the stream, the low 4 bits come
        // from the low-distance code (or its repeat).
        distance = (distance << 4) + 1;
        if (lowBitsRepeats_ > 0) {
          lowBitsRepeats_--;
          distance += lowBitsValue_;
        } else {
          const uint32_t low = decode(lowDistTable_);
          if (low == kLowDistRepeat) {
            lowBitsRepeats_ = kLowDistRepeatCount;
            distance += lowBitsValue_;
          } else {
            distance += low;
            lowBitsValue_ = low;
          }
        }
      }
      // Without branches: the distance is too random to predict.
      length += (distance >= kLongDistance1) + (distance >= kLongDistance2);
      pushDistance(distance);
      match(length, distance);
    } else if (symbol >= kSymShortFirst) {
      const uint32_t distance = base + extra;
      pushDistance(distance);
      match(kShortLength, distance);
    } else if (symbol >= kSymRepFirst) {
      // Repeat k moves recent distance k to the front, without branches.
      const uint32_t k = symbol - kSymRepFirst;
      const uint32_t distance = dists[k];
      const uint32_t d0 = dists[0], d1 = dists[1], d2 = dists[2];
      dists[3] = k >= 3 ? d2 : dists[3];
      dists[2] = k >= 2 ? d1 : d2;
      dists[1] = k >= 1 ? d0 : d1;
      dists[0] = distance;
      uint32_t lengthStep = repLenSteps_[bits >> 52];
      if (__builtin_expect(lengthStep == 0, 0)) {
        lengthStep = RepLengthStepFor(LookUpSymbol(repLenTable_, static_cast<uint32_t>(bits >> 48)));
      }
      const uint32_t lengthTotal = lengthStep & MainStep::kTotalMask;
      const uint32_t lengthExtra = ExtraBits(bits, lengthTotal, (lengthStep >> MainStep::kExtraShift) & 7);
      consumeEntry(lengthStep);
      match((lengthStep >> MainStep::kBaseShift) + lengthExtra, distance);
    } else if (symbol == kSymRepeatLast) {
      if (prevMatchLen_ != 0) match(prevMatchLen_, prevMatchDist_);
    } else if (symbol == kSymBlockEnd) {
      if (readBits(1)) {
        // New tables follow and the item goes on.
        haveTables_ = false;
        save();
        if (!ReadCodeTables()) return false;
        if (blockKind_ != BlockKind::Lz) return true;
        start(input_.BitPosition());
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
    step = mainSteps_[bits >> 52];
  } while (static_cast<int32_t>(bitPosition() >> 3) <= readBorder && pos - flushed <= kWindowSize - kFlushMargin);
  save();
  return true;
}

}  // namespace vnk
