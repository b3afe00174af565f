// AES-128 CBC decryption with AES-NI: the twin of aes_portable.cpp.
//
// CBC decryption has no dependency between blocks (each plain block needs
// only its own and the previous ciphertext), so eight blocks go through the
// rounds together: AESDEC has a latency of several cycles but accepts a new
// block every cycle, and eight streams keep it busy. The remainder goes one
// block at a time.
#include "crypt/crypt_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace vnk {

namespace {

#define VNK_AES_ISA "aes,sse2"

constexpr size_t kParallelBlocks = 8;

VNK_SIMD_FUNCTION(VNK_AES_ISA)
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

VNK_SIMD_FUNCTION(VNK_AES_ISA)
inline void Store(uint8_t* p, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value); }

}  // namespace

VNK_SIMD_FUNCTION(VNK_AES_ISA)
void AesCbcDecryptAesNi(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data, size_t blocks) {
  __m128i key[11];
  for (int i = 0; i < 11; i++) key[i] = Load(roundKeys + 16 * i);
  __m128i previous = Load(chain);

  for (; blocks >= kParallelBlocks; blocks -= kParallelBlocks, data += 16 * kParallelBlocks) {
    __m128i cipher[kParallelBlocks];
    __m128i state[kParallelBlocks];
    for (size_t b = 0; b < kParallelBlocks; b++) {
      cipher[b] = Load(data + 16 * b);
      state[b] = _mm_xor_si128(cipher[b], key[0]);
    }
    for (int round = 1; round < 10; round++) {
      for (size_t b = 0; b < kParallelBlocks; b++) state[b] = _mm_aesdec_si128(state[b], key[round]);
    }
    for (size_t b = 0; b < kParallelBlocks; b++) {
      state[b] = _mm_aesdeclast_si128(state[b], key[10]);
      Store(data + 16 * b, _mm_xor_si128(state[b], b ? cipher[b - 1] : previous));
    }
    previous = cipher[kParallelBlocks - 1];
  }

  for (; blocks; blocks--, data += 16) {
    const __m128i cipher = Load(data);
    __m128i state = _mm_xor_si128(cipher, key[0]);
    for (int round = 1; round < 10; round++) state = _mm_aesdec_si128(state, key[round]);
    Store(data, _mm_xor_si128(_mm_aesdeclast_si128(state, key[10]), previous));
    previous = cipher;
  }
  Store(chain, previous);
}

}  // namespace vnk

#endif
