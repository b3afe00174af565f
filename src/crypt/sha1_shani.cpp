// SHA-1 compression with the SHA extensions (SHA1RNDS4, SHA1NEXTE, SHA1MSG1,
// SHA1MSG2): the twin of the portable compression in sha1.cpp.
//
// Each 128-bit message register holds four schedule words, the earliest in
// the highest lane. The schedule is computed four words at a time, sixteen
// words ahead of the rounds that use them, so after round 79 the four message
// registers hold W[64..67], W[68..71], W[72..75] and W[76..79]: the overwriting
// mode stores them back with the lanes reversed.
#include "crypt/crypt_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace vnk {

namespace {

#define VNK_SHA_ISA "sha,sse4.1,ssse3"

// Four rounds with function group `f` using message register `m` (its W words
// added through `e`), then the schedule work that overlaps them.
#define VNK_SHA1_ROUNDS4(eNext, eCur, m, f)      \
  eCur = _mm_sha1nexte_epu32(eCur, m);           \
  eNext = abcd;                                  \
  abcd = _mm_sha1rnds4_epu32(abcd, eCur, f)

VNK_SIMD_FUNCTION(VNK_SHA_ISA)
void StoreSchedule(uint8_t* block, __m128i m0, __m128i m1, __m128i m2, __m128i m3) {
  // Lane 3 holds the earliest word: reverse the lanes, then each 32-bit lane
  // stores least significant byte first.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block), _mm_shuffle_epi32(m0, 0x1B));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 16), _mm_shuffle_epi32(m1, 0x1B));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 32), _mm_shuffle_epi32(m2, 0x1B));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 48), _mm_shuffle_epi32(m3, 0x1B));
}

}  // namespace

VNK_SIMD_FUNCTION(VNK_SHA_ISA)
void Sha1CompressShaExtensions(uint32_t* state, uint8_t* blocks, size_t count, bool overwrite) {
  // Reverses all 16 bytes: big-endian words, the first word in lane 3.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  __m128i e1;

  for (; count; count--, blocks += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks)), byteSwap);
    __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16)), byteSwap);
    __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 32)), byteSwap);
    __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 48)), byteSwap);

    // Rounds 0-3: E is added to the first message words directly.
    e0 = _mm_add_epi32(e0, m0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    // Rounds 4-15.
    VNK_SHA1_ROUNDS4(e0, e1, m1, 0);
    m0 = _mm_sha1msg1_epu32(m0, m1);
    VNK_SHA1_ROUNDS4(e1, e0, m2, 0);
    m1 = _mm_sha1msg1_epu32(m1, m2);
    m0 = _mm_xor_si128(m0, m2);
    e1 = _mm_sha1nexte_epu32(e1, m3);
    e0 = abcd;
    m0 = _mm_sha1msg2_epu32(m0, m3);  // W[16..19]
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m2 = _mm_sha1msg1_epu32(m2, m3);
    m1 = _mm_xor_si128(m1, m3);

    // Rounds 16-63: each group of four uses the newest schedule words and
    // computes the next ones; the function group changes every 20 rounds.
#define VNK_SHA1_SCHEDULE_ROUNDS(eNext, eCur, mUse, mNext, mPrev, mOld, f) \
  VNK_SHA1_ROUNDS4(eNext, eCur, mUse, f);                                 \
  mNext = _mm_sha1msg2_epu32(mNext, mUse);                                \
  mOld = _mm_sha1msg1_epu32(mOld, mUse);                                  \
  mPrev = _mm_xor_si128(mPrev, mUse)

    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m0, m1, m2, m3, 0);  // 16-19
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m1, m2, m3, m0, 1);  // 20-23
    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m2, m3, m0, m1, 1);  // 24-27
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m3, m0, m1, m2, 1);  // 28-31
    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m0, m1, m2, m3, 1);  // 32-35
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m1, m2, m3, m0, 1);  // 36-39
    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m2, m3, m0, m1, 2);  // 40-43
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m3, m0, m1, m2, 2);  // 44-47
    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m0, m1, m2, m3, 2);  // 48-51
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m1, m2, m3, m0, 2);  // 52-55
    VNK_SHA1_SCHEDULE_ROUNDS(e1, e0, m2, m3, m0, m1, 2);  // 56-59
    VNK_SHA1_SCHEDULE_ROUNDS(e0, e1, m3, m0, m1, m2, 3);  // 60-63
#undef VNK_SHA1_SCHEDULE_ROUNDS

    // Rounds 64-79: the last schedule words, W[68..79], are completed.
    VNK_SHA1_ROUNDS4(e1, e0, m0, 3);  // 64-67
    m1 = _mm_sha1msg2_epu32(m1, m0);  // W[68..71]
    m3 = _mm_sha1msg1_epu32(m3, m0);
    m2 = _mm_xor_si128(m2, m0);
    VNK_SHA1_ROUNDS4(e0, e1, m1, 3);  // 68-71
    m2 = _mm_sha1msg2_epu32(m2, m1);  // W[72..75]
    m3 = _mm_xor_si128(m3, m1);
    VNK_SHA1_ROUNDS4(e1, e0, m2, 3);  // 72-75
    m3 = _mm_sha1msg2_epu32(m3, m2);  // W[76..79]
    VNK_SHA1_ROUNDS4(e0, e1, m3, 3);  // 76-79

    // E of the next block is rotated A of this one, as SHA1NEXTE expects.
    e0 = _mm_sha1nexte_epu32(e0, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
    if (overwrite) StoreSchedule(blocks, m0, m1, m2, m3);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef VNK_SHA1_ROUNDS4

}  // namespace vnk

#endif
