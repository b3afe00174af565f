// The header of an LZ block: byte alignment, the PPM flag, the keep bit, the
// 20 lengths of the code-length code, then the 404 code lengths of the four
// main codes, coded with it as values relative to the previous block's (when
// the keep bit is set) and as runs.
#include <cstring>

#include "unpack/lz_damage.h"
#include "unpack/lz_decoder.h"

namespace vnk {

using namespace lz;

bool LzDecoder::ReadCodeTables() {
  // The 2 flag bits and 20 escaped 4-bit lengths take at most 162 bits, and
  // alignment 7 more: 25 bytes cover them.
  constexpr int32_t kHeaderStartMargin = 25;
  if (input_.position > inputTop_ - kHeaderStartMargin && !RefillInput()) return false;
  input_.SkipBits((8 - input_.bitOffset) & 7);
  const uint32_t flags = input_.PeekBits();
  if (flags & kPpmBlockFlag) {
    blockKind_ = BlockKind::Ppm;
    return StartPpmBlock();
  }
  blockKind_ = BlockKind::Lz;
  lowBitsValue_ = 0;
  lowBitsRepeats_ = 0;
  if (!(flags & kKeepLengthsFlag)) std::memset(priorLengths_, 0, sizeof priorLengths_);
  input_.SkipBits(2);

  ReadLengthsTable();
  uint8_t lengths[kTableLengths];
  if (!ReadTableLengths(lengths)) return false;
  haveTables_ = true;
  STOP_DAMAGED_ITEM_IF(input_.position > inputTop_);

  BuildPrefixTable(mainTable_, lengths, kMainSymbols);
  BuildPrefixTable(distTable_, lengths + kMainSymbols, kDistSymbols);
  BuildPrefixTable(lowDistTable_, lengths + kMainSymbols + kDistSymbols, kLowDistSymbols);
  BuildPrefixTable(repLenTable_, lengths + kMainSymbols + kDistSymbols + kLowDistSymbols, kRepLenSymbols);
  BuildMainSteps(mainTable_, mainSteps_);
  BuildDistanceSteps(distTable_, distSteps_);
  BuildRepLengthSteps(repLenTable_, repLenSteps_);
  std::memcpy(priorLengths_, lengths, sizeof priorLengths_);
  return true;
}

void LzDecoder::ReadLengthsTable() {
  uint8_t lengths[kLengthsSymbols];
  uint32_t i = 0;
  while (i < kLengthsSymbols) {
    const uint32_t length = input_.PeekBits() >> 12;
    input_.SkipBits(4);
    if (length != kLengthEscape) {
      lengths[i++] = static_cast<uint8_t>(length);
      continue;
    }
    const uint32_t zeros = input_.PeekBits() >> 12;
    input_.SkipBits(4);
    if (zeros == 0) {
      lengths[i++] = kLengthEscape;
      continue;
    }
    for (uint32_t n = zeros + kEscapeRunExtra; n > 0 && i < kLengthsSymbols; n--) lengths[i++] = 0;
  }
  BuildPrefixTable(lengthsTable_, lengths, kLengthsSymbols);
}

bool LzDecoder::ReadTableLengths(uint8_t* lengths) {
  // One code-length symbol takes at most 15 + 7 bits.
  constexpr int32_t kSymbolMargin = 5;
  uint32_t i = 0;
  while (i < kTableLengths) {
    if (input_.position > inputTop_ - kSymbolMargin && !RefillInput()) return false;
    const DecodedSymbol decoded = LookUpSymbol(lengthsTable_, input_.PeekBits());
    input_.SkipBits(decoded.length);
    const uint32_t symbol = decoded.symbol;
    if (symbol < kLenSymRepeat3) {
      lengths[i] = static_cast<uint8_t>((symbol + priorLengths_[i]) & 15);
      i++;
      continue;
    }
    const bool shortRun = symbol == kLenSymRepeat3 || symbol == kLenSymZeros3;
    const uint32_t runBits = shortRun ? 3 : 7;
    uint32_t run = (input_.PeekBits() >> (16 - runBits)) + (shortRun ? 3 : 11);
    input_.SkipBits(runBits);
    if (symbol <= kLenSymRepeat11) {
      // A repeat at the first entry has nothing to repeat.
      STOP_DAMAGED_ITEM_IF(i == 0);
      for (; run > 0 && i < kTableLengths; run--, i++) lengths[i] = lengths[i - 1];
    } else {
      for (; run > 0 && i < kTableLengths; run--) lengths[i++] = 0;
    }
  }
  return true;
}

}  // namespace vnk
