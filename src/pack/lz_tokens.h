// What the compressor's parsers produce and the block coder codes: literals
// and matches, each already in the form it takes in the stream (a repeat of
// one of the four recent distances, a short match, or a long match), and the
// copy of the decoder's state that decides how they code.
#pragma once
#include <cstdint>

#include "format/lz_format.h"

namespace vnk::pack {

enum class TokenKind : uint8_t {
  Literal,  // value: the byte
  Rep,      // value: index 0-3 into the recent distances; length 2-257
  Short,    // value: distance 1-256; length 2
  Long,     // value: distance; length 3-260 as copied (the coder takes off the adjustments)
  // A filter record: main symbol 257, then the record's bytes, one
  // RecordByte token each (value: the byte). Both have length 0: they
  // decode to nothing.
  Filter,
  RecordByte,
};

struct LzToken {
  TokenKind kind;
  uint16_t length;
  uint32_t value;
};

// What the decoder remembers between steps, as far as it changes how the
// next token codes.
struct LzCoderState {
  uint32_t recentDists[4] = {};
  uint32_t lastLength = 0;  // a repeat of the first distance with this length codes as symbol 258

  // The decoder's bookkeeping after a token: distance order and last match.
  void Apply(const LzToken& token) {
    switch (token.kind) {
      case TokenKind::Literal:
      case TokenKind::Filter:
      case TokenKind::RecordByte:
        return;
      case TokenKind::Rep: {
        const uint32_t k = token.value;
        const uint32_t distance = recentDists[k];
        for (uint32_t j = k; j > 0; j--) recentDists[j] = recentDists[j - 1];
        recentDists[0] = distance;
        break;
      }
      case TokenKind::Short:
      case TokenKind::Long:
        recentDists[3] = recentDists[2];
        recentDists[2] = recentDists[1];
        recentDists[1] = recentDists[0];
        recentDists[0] = token.value;
        break;
    }
    lastLength = token.length;
  }
};

// The smallest and largest lengths a long match at `distance` can have: the
// coded length is 3 to 258, and far matches are one or two bytes longer.
inline uint32_t LongLengthBonus(uint32_t distance) {
  return (distance >= lz::kLongDistance1) + (distance >= lz::kLongDistance2);
}
inline uint32_t MinLongLength(uint32_t distance) { return lz::kMinLongLength + LongLengthBonus(distance); }
inline uint32_t MaxLongLength(uint32_t distance) { return lz::kMaxCodedLength + LongLengthBonus(distance); }

// Slot of a coded length value (long: length - 3, repeat: length - 2).
inline uint32_t LengthSlotOf(uint32_t value) {
  if (value < 8) return value;
  uint32_t bits = 31 - __builtin_clz(value);  // 3 to 7
  return 8 + (bits - 3) * 4 + ((value >> (bits - 2)) & 3);
}

// Slot of distance - 1 (0 to 4 MiB - 1).
inline uint32_t DistanceSlotOf(uint32_t distanceMinus1) {
  if (distanceMinus1 < 4) return distanceMinus1;
  if (distanceMinus1 < 0x20000) {
    const uint32_t bits = 31 - __builtin_clz(distanceMinus1);
    return 2 * bits + ((distanceMinus1 >> (bits - 1)) & 1);
  }
  if (distanceMinus1 < 0x100000) return 34 + ((distanceMinus1 - 0x20000) >> 16);
  return 48 + ((distanceMinus1 - 0x100000) >> 18);
}

// Slot of a short-match distance - 1 (0 to 255).
inline uint32_t ShortSlotOf(uint32_t distanceMinus1) {
  if (distanceMinus1 < 8) return distanceMinus1 >> 2;
  if (distanceMinus1 < 64) return 31 - __builtin_clz(distanceMinus1) - 1;  // 8-15: 2, 16-31: 3, 32-63: 4
  return 5 + ((distanceMinus1 - 64) >> 6);
}

}  // namespace vnk::pack
