#include "crypt/key_derivation.h"

#include <cstring>

#include "base/strings.h"
#include "crypt/sha1.h"
#include "support/memory.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

constexpr uint32_t kRounds = 0x40000;
// Every 16,384th round gives one byte of the initial vector.
constexpr uint32_t kRoundsPerIvByte = kRounds / 16;
constexpr size_t kMaxPasswordUnits = kPasswordSize - 1;
constexpr size_t kSaltSize = 8;

// The password as UTF-16 units, low byte first, cut to 127 units, then the
// salt. Returns the length: at most 262 bytes.
size_t BuildDerivationInput(const char* password, const uint8_t* salt, uint8_t* input) {
  // Only the first 127 units count. A character takes at most four narrow
  // bytes and gives at least one unit, so the password up to the last whole
  // character within 508 bytes gives those units exactly as the whole one
  // would; one narrow byte never yields more than one unit, so the
  // conversion always has room.
  constexpr size_t kMostBytes = 4 * kMaxPasswordUnits;
  char narrow[kMostBytes + 1];
  size_t taken = 0;
  for (const char* p = password; *p;) {
    const char* next = NextChar(p);
    if (static_cast<size_t>(next - password) > kMostBytes) break;
    p = next;
    taken = static_cast<size_t>(p - password);
  }
  std::memcpy(narrow, password, taken);
  narrow[taken] = 0;
  WideChar wide[kMostBytes + 1];
  if (!AnsiToWide(narrow, wide, kMostBytes + 1)) wide[0] = 0;
  size_t units = WideLength(wide);
  if (units > kMaxPasswordUnits) units = kMaxPasswordUnits;
  WideToStored(wide, input, units);
  WipeMemory(narrow, sizeof narrow);
  WipeMemory(wide, sizeof wide);
  size_t length = units * 2;
  if (salt) {
    std::memcpy(input + length, salt, kSaltSize);
    length += kSaltSize;
  }
  return length;
}

// The round counter, least significant byte first.
void PutCounter(uint32_t round, uint8_t* counter) {
  counter[0] = static_cast<uint8_t>(round);
  counter[1] = static_cast<uint8_t>(round >> 8);
  counter[2] = static_cast<uint8_t>(round >> 16);
}

// Byte `round / 16,384` of the initial vector: the last digest byte of the
// state after the round's updates, finished on a copy.
void TakeIvByte(const Sha1Context& context, uint32_t round, uint8_t* iv) {
  Sha1Context copy = context;
  uint8_t digest[kSha1DigestSize];
  Sha1Final(copy, digest);
  iv[round / kRoundsPerIvByte] = digest[kSha1DigestSize - 1];
  WipeMemory(digest, sizeof digest);
}

// The rounds as the format defines them: two updates per round. Needed when
// the old SHA-1 may rewrite the input between rounds.
void HashRoundByRound(Sha1Context& context, uint8_t* input, size_t length, bool preserveInput, uint8_t* iv) {
  for (uint32_t round = 0; round < kRounds; round++) {
    Sha1Update(context, input, length, preserveInput);
    uint8_t counter[3];
    PutCounter(round, counter);
    Sha1Update(context, counter, sizeof counter, preserveInput);
    if (round % kRoundsPerIvByte == 0) TakeIvByte(context, round, iv);
  }
}

// The same byte stream, 64 rounds at a time. The input length is even, so 64
// rounds of length + 3 bytes are exactly length + 3 whole blocks: a buffer of
// 64 copies of the input, each followed by its counter, is hashed in one
// update, and only the counters change from one batch to the next. This
// saves the half a million small updates that otherwise cost more than the
// hashing itself for short passwords.
void HashInBatches(Sha1Context& context, const uint8_t* input, size_t length, uint8_t* iv) {
  constexpr uint32_t kBatch = 64;
  const size_t stride = length + 3;
  // 64 rounds of at most 265 bytes: on the stack.
  uint8_t batch[kBatch * (kMaxPasswordUnits * 2 + kSaltSize + 3)];
  const size_t batchSize = stride * kBatch;
  for (uint32_t r = 0; r < kBatch; r++) std::memcpy(batch + r * stride, input, length);
  for (uint32_t first = 0; first < kRounds; first += kBatch) {
    for (uint32_t r = 0; r < kBatch; r++) PutCounter(first + r, batch + r * stride + length);
    if (first % kRoundsPerIvByte == 0) {
      Sha1Context afterFirstRound = context;
      Sha1Update(afterFirstRound, batch, stride);
      TakeIvByte(afterFirstRound, first, iv);
      WipeMemory(&afterFirstRound, sizeof afterFirstRound);
    }
    Sha1Update(context, batch, batchSize);
  }
  WipeMemory(batch, batchSize);
}

}  // namespace

void DeriveKey(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived) {
  uint8_t input[kMaxPasswordUnits * 2 + kSaltSize];
  const size_t length = BuildDerivationInput(password, salt, input);
  Sha1Context context;
  Sha1Init(context);
  // An update takes a block straight from the input only when the pending
  // bytes (at most 63) and the input reach 128; below that the old SHA-1
  // never rewrites the input and both modes hash the same stream.
  if (preserveInput || length < 65) {
    HashInBatches(context, input, length, derived.iv);
  } else {
    HashRoundByRound(context, input, length, preserveInput, derived.iv);
  }
  uint8_t digest[kSha1DigestSize];
  Sha1Final(context, digest);
  // The first four state words, each least significant byte first.
  for (int k = 0; k < 4; k++) {
    for (int j = 0; j < 4; j++) derived.key[4 * k + j] = digest[4 * k + 3 - j];
  }
  WipeMemory(digest, sizeof digest);
  WipeMemory(input, sizeof input);
}

}  // namespace vnk
