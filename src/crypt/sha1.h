// SHA-1 (FIPS 180-1), as the key derivation of encrypted archives uses it.
//
// One quirk is part of the archive format. Without `preserveInput`, every
// complete 64-byte block that Sha1Update takes straight from the caller's data
// (all blocks after the first of an update that reaches past the context's own
// buffer) is used as the work area of the message schedule and left holding
// W[64..79]. The digest is standard SHA-1 either way, but the caller's bytes
// change, and the key derivation of archives with an unpack or encryption
// version below 36 hashes those changed bytes again in later rounds. Archives
// written that way exist, so the behaviour is kept exactly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

constexpr size_t kSha1DigestSize = 20;

struct Sha1Context {
  uint32_t state[5];
  uint64_t bitCount;   // message length so far, in bits
  uint8_t buffer[64];  // bytes of the block being assembled
};

void Sha1Init(Sha1Context& context);
// With `preserveInput` false, `data` may be changed (see above).
void Sha1Update(Sha1Context& context, uint8_t* data, size_t length, bool preserveInput);
inline void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length) {
  Sha1Update(context, const_cast<uint8_t*>(data), length, true);
}
// The padding passes through the context's own buffer only, so no mode is
// needed here. The context is left wiped.
void Sha1Final(Sha1Context& context, uint8_t digest[kSha1DigestSize]);

}  // namespace vnk
