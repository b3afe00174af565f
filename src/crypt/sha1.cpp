// SHA-1: the buffering of Sha1Update and Sha1Final, and the portable
// compression. The compression keeps the message schedule in a 16-word ring
// (word t mod 16 holds W[t]), so that after round 79 the ring holds exactly
// W[64..79] in order: writing it back is all the overwriting mode needs.
#include "crypt/sha1.h"

#include <cstring>

#include "crypt/crypt_kernels.h"
#include "support/byte_order.h"
#include "support/memory.h"

namespace vnk {

namespace {

// W[t] for t >= 16, computed in place in the ring.
inline uint32_t NextWord(uint32_t* w, int t) {
  uint32_t value = RotateWordLeft(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
  w[t & 15] = value;
  return value;
}

inline uint32_t Word(uint32_t* w, int t) { return t < 16 ? w[t] : NextWord(w, t); }

struct Sha1Vars {
  uint32_t a, b, c, d, e;
};

inline void Step(Sha1Vars& v, uint32_t f, uint32_t word) {
  const uint32_t next = RotateWordLeft(v.a, 5) + f + v.e + word;
  v.e = v.d;
  v.d = v.c;
  v.c = RotateWordLeft(v.b, 30);
  v.b = v.a;
  v.a = next;
}

void CompressBlock(uint32_t* state, uint8_t* block, bool overwrite) {
  uint32_t w[16];
  for (int t = 0; t < 16; t++) w[t] = LoadBig32(block + 4 * t);
  Sha1Vars v = {state[0], state[1], state[2], state[3], state[4]};
  for (int t = 0; t < 20; t++) Step(v, (((v.c ^ v.d) & v.b) ^ v.d) + 0x5A827999, Word(w, t));
  for (int t = 20; t < 40; t++) Step(v, (v.b ^ v.c ^ v.d) + 0x6ED9EBA1, Word(w, t));
  for (int t = 40; t < 60; t++) Step(v, ((v.b & v.c) | ((v.b | v.c) & v.d)) + 0x8F1BBCDC, Word(w, t));
  for (int t = 60; t < 80; t++) Step(v, (v.b ^ v.c ^ v.d) + 0xCA62C1D6, Word(w, t));
  state[0] += v.a;
  state[1] += v.b;
  state[2] += v.c;
  state[3] += v.d;
  state[4] += v.e;
  if (overwrite) {
    for (int k = 0; k < 16; k++) StoreLittle32(block + 4 * k, w[k]);
  }
}

}  // namespace

void Sha1CompressPortable(uint32_t* state, uint8_t* blocks, size_t count, bool overwrite) {
  for (; count; count--, blocks += 64) CompressBlock(state, blocks, overwrite);
}

void Sha1Init(Sha1Context& context) {
  context.state[0] = 0x67452301;
  context.state[1] = 0xEFCDAB89;
  context.state[2] = 0x98BADCFE;
  context.state[3] = 0x10325476;
  context.state[4] = 0xC3D2E1F0;
  context.bitCount = 0;
}

void Sha1Update(Sha1Context& context, uint8_t* data, size_t length, bool preserveInput) {
  const size_t pending = static_cast<size_t>(context.bitCount >> 3) & 63;
  context.bitCount += static_cast<uint64_t>(length) << 3;
  if (pending + length < 64) {
    std::memcpy(context.buffer + pending, data, length);
    return;
  }
  // The first block is always completed in the context's buffer, also when
  // nothing was pending; only the blocks after it come straight from `data`.
  const size_t first = 64 - pending;
  std::memcpy(context.buffer + pending, data, first);
  const Sha1CompressKernel compress = CryptKernels().sha1Compress;
  compress(context.state, context.buffer, 1, false);
  const size_t direct = (length - first) / 64;
  if (direct) compress(context.state, data + first, direct, !preserveInput);
  const size_t used = first + direct * 64;
  std::memcpy(context.buffer, data + used, length - used);
}

void Sha1Final(Sha1Context& context, uint8_t digest[kSha1DigestSize]) {
  const uint64_t bitCount = context.bitCount;
  uint8_t padding[64 + 8] = {0x80};
  // The 0x80 byte and zeros up to 56 bytes into a block, then the length.
  const size_t pending = static_cast<size_t>(bitCount >> 3) & 63;
  const size_t zeros = pending < 56 ? 56 - pending : 120 - pending;
  for (int i = 0; i < 8; i++) padding[zeros + i] = static_cast<uint8_t>(bitCount >> (56 - 8 * i));
  Sha1Update(context, padding, zeros + 8, true);
  for (int i = 0; i < 5; i++) {
    for (int j = 0; j < 4; j++) digest[4 * i + j] = static_cast<uint8_t>(context.state[i] >> (24 - 8 * j));
  }
  WipeMemory(&context, sizeof context);
}

}  // namespace vnk
