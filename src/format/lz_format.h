// The numbers of the LZ stream that both sides must agree on: window size,
// alphabet layout, the fixed length and distance slots. The decoder and the
// writer's compressor include this one header, so a slot table can never
// differ between them.
#pragma once
#include <cstdint>

namespace vnk::lz {

// The circular history: matches reach back at most this far.
constexpr uint32_t kWindowSize = 4u << 20;
constexpr uint32_t kWindowMask = kWindowSize - 1;

// The decoder writes the window out when it comes within this many bytes of
// unwritten data: one step adds at most 260 bytes (a long match of 258 coded
// bytes plus the two distance adjustments), so the check before each step
// keeps every unwritten byte safe.
constexpr uint32_t kFlushMargin = 260;

// Alphabet sizes of the five prefix codes, and where each table's code lengths
// lie among the 404 lengths sent in a block header.
constexpr uint32_t kMainSymbols = 299;
constexpr uint32_t kDistSymbols = 60;
constexpr uint32_t kLowDistSymbols = 17;
constexpr uint32_t kRepLenSymbols = 28;
constexpr uint32_t kLengthsSymbols = 20;
constexpr uint32_t kTableLengths = kMainSymbols + kDistSymbols + kLowDistSymbols + kRepLenSymbols;  // 404
constexpr uint32_t kMaxCodeLength = 15;

// A block header starts at a byte boundary with two flag bits (the top bits
// of the next 16): a PPM block follows, or (an LZ block) the code lengths are
// coded relative to the previous block's.
constexpr uint32_t kPpmBlockFlag = 0x8000;
constexpr uint32_t kKeepLengthsFlag = 0x4000;
// Then the 20 lengths of the code-length code, 4 bits each. A length of 15 is
// an escape: 4 more bits Z follow; Z = 0 is length 15 itself, any other Z is
// a run of Z + 2 zero lengths.
constexpr uint32_t kLengthEscape = 15;
constexpr uint32_t kEscapeRunExtra = 2;

// Main symbols.
constexpr uint32_t kSymBlockEnd = 256;
constexpr uint32_t kSymFilter = 257;
constexpr uint32_t kSymRepeatLast = 258;
constexpr uint32_t kSymRepFirst = 259;    // 259-262: recentDists[0..3]
constexpr uint32_t kSymShortFirst = 263;  // 263-270: length 2, distance 1-256
constexpr uint32_t kSymLongFirst = 271;   // 271-298: length slots 0-27

// Code-length symbols of a block header.
constexpr uint32_t kLenSymRepeat3 = 16;   // 3 bits + 3 copies of the previous length
constexpr uint32_t kLenSymRepeat11 = 17;  // 7 bits + 11
constexpr uint32_t kLenSymZeros3 = 18;    // 3 bits + 3 zero lengths
constexpr uint32_t kLenSymZeros11 = 19;   // 7 bits + 11

// Low-distance symbol 16: this and the next 15 long matches of distance slot
// above 9 take the last low-distance value without reading a symbol.
constexpr uint32_t kLowDistRepeat = 16;
constexpr uint32_t kLowDistRepeatCount = 15;
constexpr uint32_t kFirstLowDistSlot = 10;  // slots from here code their low 4 bits separately

// Long matches are one byte longer than coded from this distance on, and one
// more from the second: far matches must be long to pay for themselves, so the
// coded lengths are spent where they matter.
constexpr uint32_t kLongDistance1 = 0x2000;   // 8 KiB
constexpr uint32_t kLongDistance2 = 0x40000;  // 256 KiB

constexpr uint32_t kMinLongLength = 3;   // coded length of slot 0
constexpr uint32_t kMinRepLength = 2;
constexpr uint32_t kShortLength = 2;
constexpr uint32_t kMaxCodedLength = 258;   // slot 27: 224 + 31 + 3
constexpr uint32_t kMaxRepLength = 257;     // slot 27: 224 + 31 + 2

struct Slot {
  uint32_t base;
  uint8_t bits;
};

// Length slots of main symbols 271-298 and of the repeat-length code.
constexpr Slot kLengthSlots[kRepLenSymbols] = {
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},  {8, 1},   {10, 1},
    {12, 1},  {14, 1},  {16, 2},  {20, 2},  {24, 2},  {28, 2},  {32, 3},  {40, 3}, {48, 3},  {56, 3},
    {64, 4},  {80, 4},  {96, 4},  {112, 4}, {128, 5}, {160, 5}, {192, 5}, {224, 5}};

// Short matches (main symbols 263-270): distance = base + 1 + extra value.
constexpr Slot kShortSlots[8] = {{0, 2}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {192, 6}};

// Distance slots: 4 without extra bits, then two per extra-bit count up to 15,
// fourteen with 16 bits, none with 17 and twelve with 18; each base is the
// previous base plus the previous slot's span. Slot 59 ends at 4 MiB.
struct DistanceSlots {
  Slot slot[kDistSymbols];
  constexpr DistanceSlots() : slot() {
    constexpr uint8_t kSlotsPerBits[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
    uint32_t base = 0;
    uint32_t index = 0;
    for (uint8_t bits = 0; bits < 19; bits++) {
      for (uint8_t k = 0; k < kSlotsPerBits[bits]; k++) {
        slot[index++] = {base, bits};
        base += 1u << bits;
      }
    }
  }
};
constexpr DistanceSlots kDistanceSlots;
static_assert(kDistanceSlots.slot[47].base == 983040 && kDistanceSlots.slot[47].bits == 16);
static_assert(kDistanceSlots.slot[59].base + (1u << kDistanceSlots.slot[59].bits) == kWindowSize);

}  // namespace vnk::lz
