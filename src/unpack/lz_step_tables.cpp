#include "unpack/lz_step_tables.h"

namespace vnk {

using namespace lz;

namespace {

// The largest base field of a distance entry, a low slot's base over 16,
// fits the 20 bits above kBaseShift.
static_assert((kDistanceSlots.slot[kDistSymbols - 1].base >> 4) < (1u << (32 - DistanceStep::kBaseShift)));

uint32_t SlotStep(uint32_t symbol, uint32_t codeLength, uint32_t extra, uint32_t base) {
  return (codeLength + extra) | symbol << MainStep::kSymbolShift | extra << MainStep::kExtraShift |
         base << MainStep::kBaseShift;
}

// Every prefix that the quick table decodes gets the entry of its symbol;
// longer codes keep 0. A code of n bits fills a run of 2^(12 - n) prefixes
// in the quick table, so each run's entry is made once.
template <uint32_t (*stepFor)(DecodedSymbol)>
void BuildSteps(const PrefixTable& table, uint32_t* steps) {
  uint32_t prefix = 0;
  while (prefix < (1u << PrefixTable::kQuickBits)) {
    const uint32_t quick = table.quick[prefix];
    const uint32_t length = quick >> PrefixTable::kQuickLengthShift;
    if (length == 0) break;
    const uint32_t step = stepFor({quick & PrefixTable::kQuickSymbolMask, length});
    const uint32_t run = 1u << (PrefixTable::kQuickBits - length);
    for (uint32_t i = 0; i < run; i++) steps[prefix + i] = step;
    prefix += run;
  }
  for (; prefix < (1u << PrefixTable::kQuickBits); prefix++) steps[prefix] = 0;
}

}  // namespace

uint32_t MainStepFor(DecodedSymbol decoded) {
  const uint32_t symbol = decoded.symbol;
  if (symbol >= kSymLongFirst) {
    const Slot& slot = kLengthSlots[symbol - kSymLongFirst];
    return SlotStep(symbol, decoded.length, slot.bits, slot.base + kMinLongLength);
  }
  if (symbol >= kSymShortFirst) {
    const Slot& slot = kShortSlots[symbol - kSymShortFirst];
    return SlotStep(symbol, decoded.length, slot.bits, slot.base + 1);
  }
  return SlotStep(symbol, decoded.length, 0, 0);
}

uint32_t RepLengthStepFor(DecodedSymbol decoded) {
  const Slot& slot = kLengthSlots[decoded.symbol];
  return SlotStep(decoded.symbol, decoded.length, slot.bits, slot.base + kMinRepLength);
}

uint32_t DistanceStepFor(DecodedSymbol decoded) {
  const Slot& slot = kDistanceSlots.slot[decoded.symbol];
  const bool low = decoded.symbol >= kFirstLowDistSlot;
  const uint32_t direct = low ? slot.bits - 4u : slot.bits;
  const uint32_t base = low ? slot.base >> 4 : slot.base + 1;
  return (decoded.length + direct) | direct << DistanceStep::kDirectShift | (low ? DistanceStep::kLowFlag : 0) |
         base << DistanceStep::kBaseShift;
}

void BuildMainSteps(const PrefixTable& table, uint32_t* steps) { BuildSteps<MainStepFor>(table, steps); }
void BuildDistanceSteps(const PrefixTable& table, uint32_t* steps) { BuildSteps<DistanceStepFor>(table, steps); }
void BuildRepLengthSteps(const PrefixTable& table, uint32_t* steps) { BuildSteps<RepLengthStepFor>(table, steps); }

}  // namespace vnk
