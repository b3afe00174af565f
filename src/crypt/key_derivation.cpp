#include "crypt/key_derivation.h"

#include <cstring>

#include "crypt/sha1.h"
#include "extract/text_encoding.h"
#include "support/grow_buffer.h"
#include "support/memory.h"
#include "support/strings.h"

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
  // One narrow byte never yields more than one UTF-16 unit, so this always has
  // room; the cut to 127 units comes after the conversion.
  GrowBuffer<WideChar> wide(std::strlen(password) + 1);
  if (!AnsiToWide(password, wide.Data(), wide.Size())) wide[0] = 0;
  size_t units = WideLength(wide.Data());
  if (units > kMaxPasswordUnits) units = kMaxPasswordUnits;
  WideToStored(wide.Data(), input, units);
  WipeMemory(wide.Data(), wide.Size() * sizeof(WideChar));
  size_t length = units * 2;
  if (salt) {
    std::memcpy(input + length, salt, kSaltSize);
    length += kSaltSize;
  }
  return length;
}

}  // namespace

void DeriveKey(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived) {
  uint8_t input[kMaxPasswordUnits * 2 + kSaltSize];
  const size_t length = BuildDerivationInput(password, salt, input);
  Sha1Context context;
  Sha1Init(context);
  uint8_t digest[kSha1DigestSize];
  for (uint32_t round = 0; round < kRounds; round++) {
    // Without preserveInput the update may rewrite `input`, and the later
    // rounds hash the rewritten bytes: that is the old derivation.
    Sha1Update(context, input, length, preserveInput);
    uint8_t counter[3] = {static_cast<uint8_t>(round), static_cast<uint8_t>(round >> 8),
                          static_cast<uint8_t>(round >> 16)};
    Sha1Update(context, counter, sizeof counter, preserveInput);
    if (round % kRoundsPerIvByte == 0) {
      Sha1Context copy = context;
      Sha1Final(copy, digest);
      derived.iv[round / kRoundsPerIvByte] = digest[kSha1DigestSize - 1];
    }
  }
  Sha1Final(context, digest);
  // The first four state words, each least significant byte first.
  for (int k = 0; k < 4; k++) {
    for (int j = 0; j < 4; j++) derived.key[4 * k + j] = digest[4 * k + 3 - j];
  }
  WipeMemory(digest, sizeof digest);
  WipeMemory(input, sizeof input);
}

}  // namespace vnk
