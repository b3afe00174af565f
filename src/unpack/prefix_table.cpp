#include "unpack/prefix_table.h"

namespace vnk {

void BuildPrefixTable(PrefixTable& table, const uint8_t* lengths, uint32_t count) {
  uint32_t lengthCount[16] = {};
  for (uint32_t i = 0; i < count; i++) lengthCount[lengths[i] & 15]++;
  lengthCount[0] = 0;

  table.limit[0] = 0;
  table.base[0] = 0;
  uint32_t code = 0;
  uint32_t next[16] = {};
  for (uint32_t k = 1; k < 16; k++) {
    code = 2 * (code + lengthCount[k]);
    const uint32_t limit = code << (15 - k);
    // An over-full set pushes the limits past 16 bits; capped, they still
    // order every 16-bit input.
    table.limit[k] = limit > 0xFFFF ? 0xFFFF : limit;
    table.base[k] = table.base[k - 1] + lengthCount[k - 1];
    next[k] = table.base[k];
  }

  for (uint32_t i = 0; i < count; i++) table.symbols[i] = 0;
  for (uint32_t symbol = 0; symbol < count; symbol++) {
    const uint32_t length = lengths[symbol] & 15;
    if (length) table.symbols[next[length]++] = static_cast<uint16_t>(symbol);
  }
  table.symbolCount = count;

  // The limits never decrease, so the codes of length n are the inputs from
  // limit[n - 1] up to limit[n]: each length fills its range of prefixes.
  // Where a length has codes, both ends of its range are multiples of its
  // code's share of the prefixes (a limit capped at 16 bits ends the table,
  // and no later length has codes), so the range splits into whole runs of
  // one symbol each.
  constexpr uint32_t kShift = 16 - PrefixTable::kQuickBits;
  uint32_t prefix = 0;
  for (uint32_t length = 1; length <= PrefixTable::kQuickBits; length++) {
    const uint32_t end = (table.limit[length] + (1u << kShift) - 1) >> kShift;  // a capped limit covers the last prefix
    const uint32_t run = 1u << (PrefixTable::kQuickBits - length);
    for (; prefix < end; prefix += run) {
      uint32_t index = table.base[length] + (((prefix << kShift) - table.limit[length - 1]) >> (16 - length));
      if (index >= count) index = 0;
      const uint16_t entry = static_cast<uint16_t>(table.symbols[index] | (length << PrefixTable::kQuickLengthShift));
      for (uint32_t i = 0; i < run; i++) table.quick[prefix + i] = entry;
    }
  }
  // Longer codes: the limits decide.
  for (; prefix < (1u << PrefixTable::kQuickBits); prefix++) table.quick[prefix] = 0;
}

}  // namespace vnk
