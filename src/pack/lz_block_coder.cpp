/*
 * Codes a block of parsed tokens into the bit stream. CodeTokens turns each token into table
 * symbols and raw bits and hands them to a sink. CountSymbols runs it with a counting sink on a
 * copy of the coder state, and LengthsFromFrequencies turns the counts into code lengths for the
 * four tables. WriteBlockHeader costs a header relative to the previous block's lengths and an
 * absolute one, and writes the cheaper. WriteBlock then runs CodeTokens again from the same
 * starting state with a writing sink, so the symbols written are exactly the ones counted.
 */
#include "pack/lz_block_coder.h"

#include <cstring>
#include <vector>

#include "pack/lz_huffman.h"

namespace vnk::pack {

using namespace lz;

namespace {

// The four tables lie back to back in one array of 404 entries, in LzTable order, so a table's
// symbol s sits at kTableOffset[t] + s in both frequencies and lengths.
constexpr uint32_t kTableOffset[4] = {0, kMainSymbols, kMainSymbols + kDistSymbols,
                                      kMainSymbols + kDistSymbols + kLowDistSymbols};
constexpr uint32_t kTableSize[4] = {kMainSymbols, kDistSymbols, kLowDistSymbols, kRepLenSymbols};

uint32_t Offset(LzTable table) { return kTableOffset[static_cast<int>(table)]; }

// For each far match (distance slot 10 or more) of the block, whether its
// low 4 bits go out as a symbol, as the repeat symbol 16, or not at all
// (covered by an earlier 16). A 16 is only possible where this and the next
// fifteen far matches all end in the current low-bits value.
enum class LowCoding : uint8_t { Symbol, RepeatSymbol, Implied };

// First gathers the low 4 bits of every far Long match in token order, then walks them with the
// decoder's current low value, which starts at 0. For example, lows of sixteen 5s give a Symbol (5
// differs from 0, and value becomes 5), then a RepeatSymbol and 14 Implied entries for the
// remaining fifteen.
std::vector<LowCoding> PlanLowBits(const LzToken* tokens, size_t count) {
  std::vector<uint32_t> lows;
  for (size_t i = 0; i < count; i++) {
    if (tokens[i].kind != TokenKind::Long) continue;
    const uint32_t d1 = tokens[i].value - 1;
    const uint32_t slot = DistanceSlotOf(d1);
    if (slot >= kFirstLowDistSlot) lows.push_back((d1 - kDistanceSlots.slot[slot].base) & 15);
  }
  std::vector<LowCoding> plan(lows.size(), LowCoding::Symbol);
  uint32_t value = 0;  // every block header resets it
  for (size_t i = 0; i < lows.size();) {
    size_t run = 0;
    while (i + run < lows.size() && run <= kLowDistRepeatCount && lows[i + run] == value) run++;
    // The run loop stops at kLowDistRepeatCount + 1, so only a full run takes the repeat, and the
    // value stays unchanged after it.
    if (run == kLowDistRepeatCount + 1) {
      plan[i] = LowCoding::RepeatSymbol;
      for (size_t k = 1; k < run; k++) plan[i + k] = LowCoding::Implied;
      i += run;
    } else {
      value = lows[i];
      i++;
    }
  }
  return plan;
}

void CodeLong(const LzToken& token, LowCoding low, LzSymbolSink& sink) {
  const uint32_t distance = token.value;
  // The bonus that LongLengthBonus gives for this distance is taken off before coding, so the
  // length is counted from kMinLongLength plus that bonus.
  const uint32_t coded = token.length - LongLengthBonus(distance) - kMinLongLength;
  const uint32_t lengthSlot = LengthSlotOf(coded);
  sink.Symbol(LzTable::Main, kSymLongFirst + lengthSlot);
  sink.Bits(coded - kLengthSlots[lengthSlot].base, kLengthSlots[lengthSlot].bits);
  const uint32_t d1 = distance - 1;
  const uint32_t slot = DistanceSlotOf(d1);
  const Slot& distSlot = kDistanceSlots.slot[slot];
  sink.Symbol(LzTable::Dist, slot);
  const uint32_t extra = d1 - distSlot.base;
  if (slot < kFirstLowDistSlot) {
    sink.Bits(extra, distSlot.bits);
    return;
  }
  // Far slots send the bits above the low 4 raw; the low 4 follow as a symbol, as the repeat
  // symbol, or nothing when Implied.
  sink.Bits(extra >> 4, distSlot.bits - 4);
  if (low == LowCoding::Symbol) sink.Symbol(LzTable::LowDist, extra & 15);
  if (low == LowCoding::RepeatSymbol) sink.Symbol(LzTable::LowDist, kLowDistRepeat);
}

// Only symbols change the code lengths, so raw bits are dropped.
class CountingSink : public LzSymbolSink {
 public:
  explicit CountingSink(LzFrequencies& frequencies) : frequencies_(frequencies) {}
  void Symbol(LzTable table, uint32_t symbol) override { frequencies_.count[Offset(table) + symbol]++; }
  void Bits(uint32_t, uint32_t) override {}

 private:
  LzFrequencies& frequencies_;
};

class WritingSink : public LzSymbolSink {
 public:
  // The canonical codes are built once per table; the sink keeps `lengths` by pointer, so the
  // array must outlive it.
  WritingSink(LzBitWriter& out, const uint8_t* lengths) : out_(out), lengths_(lengths) {
    for (int t = 0; t < 4; t++) codes_[t] = CanonicalCodes(lengths + kTableOffset[t], kTableSize[t]);
  }
  void Symbol(LzTable table, uint32_t symbol) override {
    const int t = static_cast<int>(table);
    out_.PutBits(codes_[t][symbol], lengths_[kTableOffset[t] + symbol]);
  }
  void Bits(uint32_t value, uint32_t count) override { out_.PutBits(value, count); }

 private:
  LzBitWriter& out_;
  const uint8_t* lengths_;
  std::vector<uint32_t> codes_[4];
};

// The code-length symbols of a header: values relative to `prior`, runs of
// zeros (18, 19) and repeats of the previous length (16, 17).
struct LengthSymbol {
  uint8_t symbol;
  uint8_t extra;
};

// Zero runs are checked first, so a zero after a zero is coded as a zero run, never as a repeat.
// Runs are capped at 138, the most that 11 plus a 7-bit extra can express; runs under 3 fall
// through to single symbols.
std::vector<LengthSymbol> LengthSymbols(const uint8_t* lengths, const uint8_t* prior) {
  std::vector<LengthSymbol> symbols;
  for (uint32_t i = 0; i < kTableLengths;) {
    uint32_t run = 1;
    if (lengths[i] == 0) {
      while (i + run < kTableLengths && run < 138 && lengths[i + run] == 0) run++;
      if (run >= 3) {
        symbols.push_back(run <= 10 ? LengthSymbol{kLenSymZeros3, static_cast<uint8_t>(run - 3)}
                                    : LengthSymbol{kLenSymZeros11, static_cast<uint8_t>(run - 11)});
        i += run;
        continue;
      }
    } else if (i > 0 && lengths[i] == lengths[i - 1]) {
      while (i + run < kTableLengths && run < 138 && lengths[i + run] == lengths[i - 1]) run++;
      if (run >= 3) {
        symbols.push_back(run <= 10 ? LengthSymbol{kLenSymRepeat3, static_cast<uint8_t>(run - 3)}
                                    : LengthSymbol{kLenSymRepeat11, static_cast<uint8_t>(run - 11)});
        i += run;
        continue;
      }
    }
    // A single length is coded as its difference from the prior length, modulo 16: a length of 7
    // over a prior of 9 gives (7 − 9) & 15 = 14.
    symbols.push_back({static_cast<uint8_t>((lengths[i] - prior[i]) & 15), 0});
    i++;
  }
  return symbols;
}

// 3 bits hold run − 3 for runs of 3 to 10; 7 bits hold run − 11 for runs of 11 to 138.
uint32_t ExtraBits(uint8_t symbol) {
  if (symbol == kLenSymRepeat3 || symbol == kLenSymZeros3) return 3;
  if (symbol == kLenSymRepeat11 || symbol == kLenSymZeros11) return 7;
  return 0;
}

// A coded header section: the code-length code and the symbols it codes.
struct HeaderPlan {
  std::vector<LengthSymbol> symbols;
  std::vector<uint8_t> codeLengths;  // 20
  // Header bits after the two flag bits, used only to choose between relative and absolute.
  uint64_t bits = 0;
};

// The 20 lengths of the code-length code, 4 bits each: 15 is an escape
// followed by 4 bits, 0 for a length of 15, Z for Z + 2 zero lengths.
void PutLengthsOfLengths(LzBitWriter* out, const std::vector<uint8_t>& lengths, uint64_t& bits) {
  // With `out` null nothing is written and only `bits` grows, which is how PlanHeader costs a
  // header. Zero runs of 3 to 16 take 8 bits; a lone length equal to the escape takes 8 (escape
  // then 0); others take 4.
  for (uint32_t i = 0; i < kLengthsSymbols;) {
    uint32_t zeros = 0;
    while (lengths[i] == 0 && i + zeros < kLengthsSymbols && zeros < 16 && lengths[i + zeros] == 0) zeros++;
    if (zeros >= 3) {
      if (out) out->PutBits(kLengthEscape, 4), out->PutBits(zeros - kEscapeRunExtra, 4);
      bits += 8;
      i += zeros;
      continue;
    }
    if (out) out->PutBits(lengths[i], 4);
    if (out && lengths[i] == kLengthEscape) out->PutBits(0, 4);
    bits += lengths[i] == kLengthEscape ? 8 : 4;
    i++;
  }
}

// The cost counts the code-length code itself, plus each symbol's code length and its extra bits.
HeaderPlan PlanHeader(const uint8_t* lengths, const uint8_t* prior) {
  HeaderPlan plan;
  plan.symbols = LengthSymbols(lengths, prior);
  uint32_t frequencies[kLengthsSymbols] = {};
  for (const LengthSymbol& s : plan.symbols) frequencies[s.symbol]++;
  plan.codeLengths = BuildCodeLengths(frequencies, kLengthsSymbols, kMaxCodeLength);
  PutLengthsOfLengths(nullptr, plan.codeLengths, plan.bits);
  for (const LengthSymbol& s : plan.symbols) plan.bits += plan.codeLengths[s.symbol] + ExtraBits(s.symbol);
  return plan;
}

}  // namespace

void CodeTokens(const LzToken* tokens, size_t count, LzCoderState& state, LzSymbolSink& sink) {
  // The plan covers the whole block in advance; farIndex walks it in the same order, so the far
  // test at 286 must match the one in PlanLowBits.
  const std::vector<LowCoding> lowPlan = PlanLowBits(tokens, count);
  size_t farIndex = 0;
  for (size_t i = 0; i < count; i++) {
    const LzToken& token = tokens[i];
    switch (token.kind) {
      case TokenKind::Literal:
        sink.Symbol(LzTable::Main, token.value);
        break;
      case TokenKind::Rep:
        // A repeat of the newest distance with the last length needs only one symbol and no
        // length.
        if (token.value == 0 && token.length == state.lastLength) {
          sink.Symbol(LzTable::Main, kSymRepeatLast);
        } else {
          const uint32_t slot = LengthSlotOf(token.length - kMinRepLength);
          sink.Symbol(LzTable::Main, kSymRepFirst + token.value);
          sink.Symbol(LzTable::RepLen, slot);
          sink.Bits(token.length - kMinRepLength - kLengthSlots[slot].base, kLengthSlots[slot].bits);
        }
        break;
      case TokenKind::Short: {
        const uint32_t d1 = token.value - 1;
        const uint32_t slot = ShortSlotOf(d1);
        sink.Symbol(LzTable::Main, kSymShortFirst + slot);
        sink.Bits(d1 - kShortSlots[slot].base, kShortSlots[slot].bits);
        break;
      }
      case TokenKind::Long: {
        const bool far = DistanceSlotOf(token.value - 1) >= kFirstLowDistSlot;
        CodeLong(token, far ? lowPlan[farIndex++] : LowCoding::Symbol, sink);
        break;
      }
      case TokenKind::Filter:
        sink.Symbol(LzTable::Main, kSymFilter);
        break;
      // Record bytes go out raw, so they add nothing to the frequencies.
      case TokenKind::RecordByte:
        sink.Bits(token.value, 8);
        break;
    }
    // The state moves on after each token, so the next Rep compares against the length the decoder
    // will hold.
    state.Apply(token);
  }
}

// State is taken by value, so counting never advances the caller's state; the block-end symbol is
// counted once, since WriteBlock always writes it.
LzFrequencies CountSymbols(const LzToken* tokens, size_t count, LzCoderState state) {
  LzFrequencies frequencies;
  CountingSink sink(frequencies);
  CodeTokens(tokens, count, state, sink);
  frequencies.count[kSymBlockEnd]++;
  return frequencies;
}

void LengthsFromFrequencies(const LzFrequencies& frequencies, uint8_t* lengths) {
  for (int t = 0; t < 4; t++) {
    const std::vector<uint8_t> table =
        BuildCodeLengths(frequencies.count + kTableOffset[t], kTableSize[t], kMaxCodeLength);
    std::memcpy(lengths + kTableOffset[t], table.data(), table.size());
  }
}

void WriteBlockHeader(LzBitWriter& out, const uint8_t* lengths, LzHeaderState& header) {
  // With a zero prior, each single length codes as itself, giving the absolute header.
  static const uint8_t kNoPrior[kTableLengths] = {};
  const HeaderPlan relative = PlanHeader(lengths, header.priorLengths);
  const HeaderPlan absolute = PlanHeader(lengths, kNoPrior);
  // Ties go to the absolute header.
  const bool keep = relative.bits < absolute.bits;
  const HeaderPlan& plan = keep ? relative : absolute;

  out.AlignToByte();
  out.PutBits(0, 1);  // an LZ block
  out.PutBits(keep ? 1 : 0, 1);
  uint64_t ignored = 0;
  PutLengthsOfLengths(&out, plan.codeLengths, ignored);
  const std::vector<uint32_t> codes = CanonicalCodes(plan.codeLengths.data(), kLengthsSymbols);
  for (const LengthSymbol& s : plan.symbols) {
    out.PutBits(codes[s.symbol], plan.codeLengths[s.symbol]);
    out.PutBits(s.extra, ExtraBits(s.symbol));
  }
  // The next block's relative header is coded against these lengths.
  std::memcpy(header.priorLengths, lengths, kTableLengths);
}

void WriteBlock(LzBitWriter& out, const LzToken* tokens, size_t count, BlockEnd end, LzCoderState& state,
                LzHeaderState& header) {
  uint8_t lengths[kTableLengths];
  // Counting works on a copy of `state`, and the coding below starts from the same state and
  // advances it.
  LengthsFromFrequencies(CountSymbols(tokens, count, state), lengths);
  WriteBlockHeader(out, lengths, header);
  WritingSink sink(out, lengths);
  CodeTokens(tokens, count, state, sink);
  sink.Symbol(LzTable::Main, kSymBlockEnd);
  // 1: new tables follow in this item. 0 then 1: the item ends, and the next
  // solid item starts with a block header.
  if (end == BlockEnd::NextBlock) {
    out.PutBits(1, 1);
  } else {
    out.PutBits(0, 1);
    out.PutBits(1, 1);
  }
}

}  // namespace vnk::pack
