// CRC-32 by carry-less multiplication: the input is folded 64 bytes at a
// time with PCLMULQDQ, four 128-bit lanes in parallel, then reduced to 32
// bits by a Barrett reduction. Several times faster than the table loop,
// which matters because every extracted byte passes through the CRC.
//
// The constants are powers of x modulo the CRC polynomial in the
// bit-reflected domain (x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32),
// x^64 mod P) and the Barrett pair (P and floor(x^64 / P)); they follow from
// the polynomial 0xEDB88320 alone.
#include "crypt/crc32.h"
#include "crypt/crypt_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace vnk {

namespace {

alignas(16) const uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) const uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) const uint64_t kFold64[2] = {0x0163cd6124, 0x0000000000};
alignas(16) const uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

}  // namespace

// `length` is at least 64 and a multiple of 16.
VNK_SIMD_FUNCTION("pclmul,sse4.1")
uint32_t Crc32UpdateClmul(uint32_t crc, const uint8_t* data, size_t length) {
  __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x00));
  __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x10));
  __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x20));
  __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x30));
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  data += 64;
  length -= 64;

  // Four lanes, each folded 64 bytes ahead.
  for (; length >= 64; data += 64, length -= 64) {
    const __m128i low1 = _mm_clmulepi64_si128(x1, k, 0x00);
    const __m128i low2 = _mm_clmulepi64_si128(x2, k, 0x00);
    const __m128i low3 = _mm_clmulepi64_si128(x3, k, 0x00);
    const __m128i low4 = _mm_clmulepi64_si128(x4, k, 0x00);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), low1);
    x2 = _mm_xor_si128(_mm_clmulepi64_si128(x2, k, 0x11), low2);
    x3 = _mm_xor_si128(_mm_clmulepi64_si128(x3, k, 0x11), low3);
    x4 = _mm_xor_si128(_mm_clmulepi64_si128(x4, k, 0x11), low4);
    x1 = _mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x00)));
    x2 = _mm_xor_si128(x2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x10)));
    x3 = _mm_xor_si128(x3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x20)));
    x4 = _mm_xor_si128(x4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x30)));
  }

  // The four lanes into one, then the remaining 16-byte blocks.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  const __m128i lanes[3] = {x2, x3, x4};
  for (const __m128i& lane : lanes) {
    const __m128i low = _mm_clmulepi64_si128(x1, k, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11), lane), low);
  }
  for (; length >= 16; data += 16, length -= 16) {
    const __m128i low = _mm_clmulepi64_si128(x1, k, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x11),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(data))),
                       low);
  }

  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i t = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), t);

  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

}  // namespace vnk

#endif
