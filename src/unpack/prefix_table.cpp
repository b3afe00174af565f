#include "unpack/prefix_table.h"

namespace vnk {

namespace {

// The quick entry for the codes that start with the kQuickBits bits of
// `prefix`, found with the limit comparisons the slow path uses.
uint16_t QuickEntry(const PrefixTable& table, uint32_t prefix) {
  const uint32_t v = prefix << (16 - PrefixTable::kQuickBits);
  for (uint32_t length = 1; length <= PrefixTable::kQuickBits; length++) {
    if (v < table.limit[length]) {
      uint32_t index = table.base[length] + ((v - table.limit[length - 1]) >> (16 - length));
      if (index >= table.symbolCount) index = 0;
      return static_cast<uint16_t>(table.symbols[index] | (length << PrefixTable::kQuickLengthShift));
    }
  }
  return 0;
}

}  // namespace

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

  for (uint32_t prefix = 0; prefix < (1u << PrefixTable::kQuickBits); prefix++) {
    table.quick[prefix] = QuickEntry(table, prefix);
  }
}

}  // namespace vnk
