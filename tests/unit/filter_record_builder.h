// Filter records made by hand: one record's fields, coded as the writer would
// code them (a first byte of flags and body length, then the body), for
// streams of either block kind.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "vm_assembler.h"

namespace vnk::testing {

struct HandFilterRecord {
  using Data = std::vector<uint8_t>;

  int number = -1;  // coded number (0 clears, n + 1 selects n); -1: none, the last one
  uint32_t start = 0;
  bool farStart = false;
  int64_t length = -1;  // -1: the last length of the number
  std::vector<std::pair<uint32_t, uint32_t>> regs;
  Data code;  // for a new number
  Data data;

  Data Bytes() const {
    VmBitWriter body;
    uint8_t first = 0;
    if (number >= 0) first |= 0x80, body.Number(static_cast<uint32_t>(number));
    if (farStart) first |= 0x40;
    body.Number(start);
    if (length >= 0) first |= 0x20, body.Number(static_cast<uint32_t>(length));
    if (!regs.empty()) {
      first |= 0x10;
      uint32_t mask = 0;
      for (const auto& [reg, value] : regs) mask |= 1u << reg;
      body.Bits(mask, 7);
      for (uint32_t reg = 0; reg < 7; reg++) {
        for (const auto& [r, value] : regs) {
          if (r == reg) body.Number(value);
        }
      }
    }
    if (!code.empty()) {
      body.Number(static_cast<uint32_t>(code.size()));
      for (uint8_t b : code) body.Bits(b, 8);
    }
    if (!data.empty()) {
      first |= 0x08;
      body.Number(static_cast<uint32_t>(data.size()));
      for (uint8_t b : data) body.Bits(b, 8);
    }
    const Data& bytes = body.Bytes();
    Data out;
    const size_t n = bytes.size();
    if (n <= 6) {
      out = {static_cast<uint8_t>(first | (n - 1))};
    } else if (n <= 262) {
      out = {static_cast<uint8_t>(first | 6), static_cast<uint8_t>(n - 7)};
    } else {
      out = {static_cast<uint8_t>(first | 7), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }
};

}  // namespace vnk::testing
