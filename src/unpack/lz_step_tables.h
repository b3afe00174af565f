// Lookup tables that decode a main, distance or repeat-length symbol together
// with its slot: one entry per 12-bit prefix gives the symbol, how many bits
// the code and its extra bits take together, how many of those are extra
// bits, and the base they are added to.
//
// The LZ steps are bound by a chain of dependent operations: look up a code,
// drop its bits, look up the next. Looking up the slot of a symbol in a
// second table, and reading its extra bits as a separate step, put two more
// links into that chain for every match; with the slot in the entry, the
// extra bits are taken from the same bit buffer in one go.
//
// An entry of 0 means the prefix starts a code longer than the quick bits: the
// caller decodes the symbol with LookUpSymbol and takes the entry that
// MainStep / DistanceStep / RepLengthStep give for it, so both ways give the
// same fields.
#pragma once
#include <cstdint>

#include "format/lz_format.h"
#include "unpack/prefix_table.h"

namespace vnk {

// Main symbols. Literals: the byte, no extra bits. Long matches: the length
// slot (base includes the minimum length). Short matches: the distance slot
// (base includes the 1 every distance adds). Other symbols: no extra bits.
//
// Bit 5 of every entry (main, repeat-length and distance alike) stays 0, so
// that the bit buffer can be shifted by the whole entry: a 64-bit shift
// takes its count modulo 64, which leaves exactly the total, and the mask
// that would otherwise sit on the decoder's chain of dependent operations
// is gone (ConsumeCount).
struct MainStep {
  static constexpr uint32_t kTotalMask = 0x1F;  // code length + extra bits
  static constexpr uint32_t kSymbolShift = 6;   // 9 bits
  static constexpr uint32_t kSymbolMask = 0x1FF;
  static constexpr uint32_t kExtraShift = 15;   // 3 bits
  static constexpr uint32_t kBaseShift = 18;    // 8 bits
  // Literals have no extra bits and no base: their entries, and only
  // theirs, are below this, so one comparison of the entry tells them.
  static constexpr uint32_t kFirstNonLiteral = 256u << kSymbolShift;
};

// Distance symbols. The direct bits are all extra bits of slots below
// kFirstLowDistSlot, and all but the low four of the others, whose low bits
// come from the low-distance code (`low` flag). The base field is the base
// plus 1 for direct slots, and the base divided by 16 for low slots (their
// bases are multiples of 16), so that every base fits.
struct DistanceStep {
  static constexpr uint32_t kTotalMask = 0x1F;  // code length + direct bits
  static constexpr uint32_t kDirectShift = 6;   // 5 bits
  static constexpr uint32_t kLowFlag = 1u << 11;
  static constexpr uint32_t kBaseShift = 12;    // 20 bits
};

// The shift count of an entry of either kind: the entry itself, as a 64-bit
// shift sees it (the count modulo 64 is the total, bit 5 being 0).
inline uint32_t ConsumeCount(uint32_t entry) { return entry & 63; }

// The entry for one decoded symbol and its code length.
uint32_t MainStepFor(DecodedSymbol decoded);
uint32_t DistanceStepFor(DecodedSymbol decoded);
uint32_t RepLengthStepFor(DecodedSymbol decoded);

// Fills `steps` (1 << PrefixTable::kQuickBits entries) from a built table.
void BuildMainSteps(const PrefixTable& table, uint32_t* steps);
void BuildDistanceSteps(const PrefixTable& table, uint32_t* steps);
void BuildRepLengthSteps(const PrefixTable& table, uint32_t* steps);

// The `extra` low bits of the first `total` bits of `bits` (total >= 1).
inline uint32_t ExtraBits(uint64_t bits, uint32_t total, uint32_t extra) {
  return static_cast<uint32_t>(bits >> (64 - total)) & ((1u << extra) - 1);
}

}  // namespace vnk
