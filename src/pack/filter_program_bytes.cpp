#include "pack/filter_program_bytes.h"

#include <array>
#include <stdexcept>

#include "crypt/crc32.h"

namespace vnk::pack {

namespace {

struct Target {
  uint32_t length;
  uint32_t crc;
};

// The recognised lengths and CRC-32 values, by type 1 to 7.
constexpr Target kTargets[8] = {{0, 0},          {53, 0xAD576887u}, {57, 0x3CD7E57Eu}, {120, 0x3769893Fu},
                                {149, 0x1C2C5DC8u}, {216, 0xBC85E701u}, {29, 0x0E06077Du}, {40, 0x46B9C560u}};

// The 40 condition bits of a code: its CRC-32 and the exclusive or of all its
// bytes (which must be 0 for the checksum byte to match).
uint64_t Conditions(const std::vector<uint8_t>& code) {
  uint8_t sum = 0;
  for (uint8_t b : code) sum ^= b;
  return uint64_t{Crc32(code.data(), code.size())} | (uint64_t{sum} << 32);
}

// The last eight bytes are free; the others are a fixed text. Each free bit
// flips a fixed set of condition bits, so the bits to set solve a linear
// system, by elimination over the 64 columns.
std::vector<uint8_t> Solve(const Target& target) {
  constexpr uint32_t kFreeBits = 64;
  std::vector<uint8_t> code(target.length, 0);
  const char kText[] = "Vornak SFX standard filter ";
  for (uint32_t i = 0; i + 8 < target.length; i++) code[i] = static_cast<uint8_t>(kText[i % (sizeof kText - 1)]);
  const uint32_t freeStart = target.length - 8;
  const uint64_t base = Conditions(code);

  std::array<uint64_t, kFreeBits> effect{};
  for (uint32_t bit = 0; bit < kFreeBits; bit++) {
    code[freeStart + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    effect[bit] = Conditions(code) ^ base;
    code[freeStart + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  }
  const uint64_t wanted = (uint64_t{target.crc}) ^ base;  // the exclusive or must become 0

  // Gaussian elimination: rows are condition bits, columns free bits.
  std::array<uint64_t, 40> rows{};  // bit j of rows[i]: free bit j flips condition i
  std::array<uint8_t, 40> rhs{};
  for (uint32_t i = 0; i < 40; i++) {
    for (uint32_t j = 0; j < kFreeBits; j++) rows[i] |= ((effect[j] >> i) & 1) << j;
    rhs[i] = static_cast<uint8_t>((wanted >> i) & 1);
  }
  std::array<int, 40> pivotOf{};
  uint32_t rank = 0;
  for (uint32_t column = 0; column < kFreeBits && rank < 40; column++) {
    uint32_t row = rank;
    while (row < 40 && !((rows[row] >> column) & 1)) row++;
    if (row == 40) continue;
    std::swap(rows[row], rows[rank]);
    std::swap(rhs[row], rhs[rank]);
    for (uint32_t other = 0; other < 40; other++) {
      if (other != rank && ((rows[other] >> column) & 1)) {
        rows[other] ^= rows[rank];
        rhs[other] ^= rhs[rank];
      }
    }
    pivotOf[rank++] = static_cast<int>(column);
  }
  if (rank < 40) throw std::logic_error("standard filter code: conditions not independent");
  for (uint32_t i = 0; i < 40; i++) {
    if (rhs[i]) code[freeStart + pivotOf[i] / 8] ^= static_cast<uint8_t>(1u << (pivotOf[i] % 8));
  }
  return code;
}

}  // namespace

const std::vector<uint8_t>& StandardFilterCode(StandardFilter type) {
  static const std::array<std::vector<uint8_t>, 8> codes = [] {
    std::array<std::vector<uint8_t>, 8> made;
    for (uint32_t t = 1; t < 8; t++) made[t] = Solve(kTargets[t]);
    return made;
  }();
  return codes[static_cast<uint32_t>(type) & 7];
}

}  // namespace vnk::pack
