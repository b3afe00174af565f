// The quick tables against the rule they shortcut. Every 16-bit input must
// decode to the symbol and length that the limit comparisons give, and
// every step entry must be the one made from that symbol, for complete,
// incomplete, over-full and empty sets of code lengths: a damaged table is
// still decoded by the rule, so its quick tables must agree with it too.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "unpack/lz_step_tables.h"
#include "unpack/prefix_table.h"

namespace vnk {
namespace {

using lz::kMaxCodeLength;

// The rule itself: the first length whose limit the input is below, then
// the symbol at that length's base plus the input's offset past the
// previous limit.
DecodedSymbol DecodeByLimits(const PrefixTable& table, uint32_t peek) {
  const uint32_t v = peek & 0xFFFE;
  uint32_t length = 1;
  while (length < kMaxCodeLength && v >= table.limit[length]) length++;
  uint32_t index = table.base[length] + ((v - table.limit[length - 1]) >> (16 - length));
  if (index >= table.symbolCount) index = 0;
  return {table.symbols[index], length};
}

struct LengthSet {
  const char* name;
  std::vector<uint8_t> lengths;
};

std::vector<uint8_t> RandomLengths(uint32_t count, uint32_t seed, uint32_t maxLength) {
  std::mt19937 random(seed);
  std::vector<uint8_t> lengths(count);
  for (uint8_t& length : lengths) length = static_cast<uint8_t>(random() % (maxLength + 1));
  return lengths;
}

std::vector<LengthSet> LengthSets() {
  std::vector<LengthSet> sets = {
      {"complete, lengths 1 to 8", {1, 2, 3, 4, 5, 6, 7, 8, 8}},
      {"one code of one bit", {0, 1}},
      {"over-full: four codes of one bit", {1, 1, 1, 1}},
      {"no codes", std::vector<uint8_t>(20, 0)},
      {"codes of 12 to 15 bits after short ones", {2, 2, 3, 12, 12, 13, 13, 14, 14, 15, 15, 15, 15}},
      {"only codes longer than the quick bits", {13, 13, 14, 15}},
      {"over-full only past the quick bits", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 13, 14, 15}},
      {"complete, 256 codes of 8 bits", std::vector<uint8_t>(256, 8)},
  };
  // Damaged tables: any 4-bit lengths, mostly over-full.
  for (uint32_t seed = 1; seed <= 4; seed++) sets.push_back({"random lengths up to 15", RandomLengths(299, seed, 15)});
  sets.push_back({"random long lengths", RandomLengths(299, 9, 15)});
  for (uint8_t& length : sets.back().lengths) length = length < 9 ? 0 : length;
  return sets;
}

TEST(PrefixTableTest, QuickEntriesDecodeEveryInputAsTheLimitsDo) {
  for (const LengthSet& set : LengthSets()) {
    PrefixTable table;
    BuildPrefixTable(table, set.lengths.data(), static_cast<uint32_t>(set.lengths.size()));
    for (uint32_t peek = 0; peek <= 0xFFFF; peek++) {
      const DecodedSymbol quick = LookUpSymbol(table, peek);
      const DecodedSymbol rule = DecodeByLimits(table, peek);
      ASSERT_EQ(quick.symbol, rule.symbol) << set.name << ", input " << peek;
      ASSERT_EQ(quick.length, rule.length) << set.name << ", input " << peek;
    }
  }
}

TEST(PrefixTableTest, StepEntriesAreThoseOfTheDecodedSymbols) {
  struct StepKind {
    const char* name;
    uint32_t symbolCount;
    void (*build)(const PrefixTable&, uint32_t*);
    uint32_t (*stepFor)(DecodedSymbol);
  };
  const StepKind kinds[] = {
      {"main", lz::kMainSymbols, BuildMainSteps, MainStepFor},
      {"distance", lz::kDistSymbols, BuildDistanceSteps, DistanceStepFor},
      {"repeat length", lz::kRepLenSymbols, BuildRepLengthSteps, RepLengthStepFor},
  };
  for (const StepKind& kind : kinds) {
    for (const LengthSet& set : LengthSets()) {
      std::vector<uint8_t> lengths = set.lengths;
      lengths.resize(kind.symbolCount);  // symbols past the set get no code
      PrefixTable table;
      BuildPrefixTable(table, lengths.data(), kind.symbolCount);
      std::vector<uint32_t> steps(1u << PrefixTable::kQuickBits, 0xDEADBEEF);
      kind.build(table, steps.data());
      for (uint32_t prefix = 0; prefix < steps.size(); prefix++) {
        const DecodedSymbol decoded = DecodeByLimits(table, prefix << (16 - PrefixTable::kQuickBits));
        const uint32_t expected = decoded.length <= PrefixTable::kQuickBits ? kind.stepFor(decoded) : 0;
        ASSERT_EQ(steps[prefix], expected) << kind.name << ", " << set.name << ", prefix " << prefix;
      }
    }
  }
}

}  // namespace
}  // namespace vnk
