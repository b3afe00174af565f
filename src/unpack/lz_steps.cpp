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
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "crypt/crypt_kernels.h"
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

void Copy16(uint8_t* to, const uint8_t* from) {
  uint64_t low, high;
  std::memcpy(&low, from, 8);
  std::memcpy(&high, from + 8, 8);
  std::memcpy(to, &low, 8);
  std::memcpy(to + 8, &high, 8);
}

// A match chunk of 16 bytes whose first `count` (0 to 16) bytes come from
// `in` and the rest stay as they are at `out`: the bytes past a match are
// still history in a circular window, and copying them back unchanged costs
// less than a branch on the length. Source and destination must be 16 bytes
// or more apart, so that all 16 bytes of both are loaded before the store.
#if defined(__SSE2__)
struct ChunkMasks {
  alignas(16) uint8_t mask[17][16];
  constexpr ChunkMasks() : mask() {
    for (int count = 0; count <= 16; count++) {
      for (int i = 0; i < 16; i++) mask[count][i] = i < count ? 0xFF : 0;
    }
  }
};
constexpr ChunkMasks kChunkMasks;

inline void CopyChunkPrefix(uint8_t* out, const uint8_t* in, uint32_t count) {
  const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
  const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kChunkMasks.mask[count]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(mask, source), _mm_andnot_si128(mask, old)));
}
#else
// The first `count` (0 to 8) bytes of `in`, then the rest of `old`: in a
// little-endian word the first bytes are the low ones. The mask is built in
// two shifts so that a count of 8 needs no shift by 64.
inline uint64_t MergeFirstBytes(uint64_t in, uint64_t old, uint32_t count) {
  const uint64_t mask = ((uint64_t{1} << (4 * count)) << (4 * count)) - 1;
  return (in & mask) | (old & ~mask);
}

inline void CopyChunkPrefix(uint8_t* out, const uint8_t* in, uint32_t count) {
  uint64_t in0, in1, old0, old1;
  std::memcpy(&in0, in, 8);
  std::memcpy(&in1, in + 8, 8);
  std::memcpy(&old0, out, 8);
  std::memcpy(&old1, out + 8, 8);
  const uint32_t first = count < 8 ? count : 8;
  const uint64_t out0 = MergeFirstBytes(in0, old0, first);
  const uint64_t out1 = MergeFirstBytes(in1, old1, count - first);
  std::memcpy(out, &out0, 8);
  std::memcpy(out + 8, &out1, 8);
}
#endif

// Matches that are neither short nor near their source, and matches that
// cross the window's end: byte order must be kept exactly.
void CopyMatchCarefully(uint8_t* window, uint32_t to, uint32_t from, uint32_t length) {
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

// window[pos] = window[pos - distance] for `length` bytes in increasing
// order, so that a distance shorter than the length repeats the pattern.
inline void CopyMatch(uint8_t* window, uint32_t pos, uint32_t length, uint32_t distance) {
  constexpr uint32_t kChunk = 16;
  const uint32_t to = pos & kWindowMask;
  const uint32_t from = (pos - distance) & kWindowMask;
  // The common case: source and destination at least a chunk apart either
  // way round, and every chunk touched inside the window. Copying in
  // increasing order a chunk at a time then reads only final bytes.
  const bool apart = distance - kChunk <= kWindowSize - 2 * kChunk;
  const uint32_t span = length > 2 * kChunk ? length : 2 * kChunk;
  if (__builtin_expect(apart && to + span <= kWindowSize && from + span <= kWindowSize, 1)) {
    uint8_t* out = window + to;
    const uint8_t* in = window + from;
    if (length <= 2 * kChunk) {
      // Nearly every match: two chunks, whatever the length. The second
      // reads bytes the first has just made final when the distance is
      // below 32.
      const uint32_t first = length < kChunk ? length : kChunk;
      CopyChunkPrefix(out, in, first);
      CopyChunkPrefix(out + kChunk, in + kChunk, length - first);
      return;
    }
    // The last chunk ends exactly at the match end, rewriting bytes of the
    // one before with the final values they already have.
    for (uint32_t done = 0; done + kChunk < length; done += kChunk) Copy16(out + done, in + done);
    Copy16(out + length - kChunk, in + length - kChunk);
    return;
  }
  CopyMatchCarefully(window, to, from, length);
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
    consume(total);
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
      consume(distTotal);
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
      consume(lengthTotal);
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
