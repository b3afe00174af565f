// Copying a match inside the circular window: the LZ steps and the PPM
// steps' matches both go through CopyMatch.
//
// Most matches are short, their lengths unpredictable, and their sources
// well away from their destinations: those are copied in whole 16-byte
// chunks without a branch on the length, the bytes past the match end
// stored back as they were (a circular window keeps them as history).
#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "format/lz_format.h"

namespace vnk::lz {

inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t chunk;
  std::memcpy(&chunk, from, 8);
  std::memcpy(to, &chunk, 8);
}

inline void Copy16(uint8_t* to, const uint8_t* from) {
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
inline constexpr ChunkMasks kChunkMasks;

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

// Matches that are neither short nor a chunk away from their source, and
// matches that cross the window's end: byte order kept exactly
// (window_copy.cpp). `to` and `from` are window indexes.
void CopyMatchCarefully(uint8_t* window, uint32_t to, uint32_t from, uint32_t length);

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

}  // namespace vnk::lz
