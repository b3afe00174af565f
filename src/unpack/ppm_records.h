// The records of the PPM model as they lie in its heap, read and written
// through byte offsets so that the layout is the same on every build.
//
// A state is 6 bytes: symbol, freq, and the 32-bit reference to the next
// context (or to a text position). A context is one 12-byte unit:
//   0-1  stateCount
//   2-7  with one state: that state, inline ("single")
//   2-3  with more: totalFreq (the freqs plus the escape estimate)
//   4-7  with more: reference to the array of stateCount states
//   8-11 suffix, the context one order lower (0 for order 0)
#pragma once
#include <cstdint>
#include <cstring>

#include "support/byte_order.h"
#include "unpack/ppm_allocator.h"

namespace vnk::ppm {

constexpr uint32_t kStateSize = 6;

// A state, by address.
struct State {
  uint8_t* p;
  uint8_t Symbol() const { return p[0]; }
  uint32_t Freq() const { return p[1]; }
  void SetFreq(uint32_t f) const { p[1] = static_cast<uint8_t>(f); }
  PpmRef Next() const { return LoadLittle32(p + 2); }
  void SetNext(PpmRef r) const { StoreLittle32(p + 2, r); }
  State operator+(int32_t i) const { return {p + i * static_cast<int32_t>(kStateSize)}; }
  bool operator==(State o) const { return p == o.p; }
  bool operator!=(State o) const { return p != o.p; }
};

// A state's fields, copied out of the heap. They are read and written one by
// one: a copy through a 6-byte buffer would make the processor wait for its
// pieces to be stored before it could load them as one value.
struct StateValue {
  uint8_t symbol;
  uint8_t freq;
  PpmRef next;
  static StateValue Of(State s) { return {s.Symbol(), static_cast<uint8_t>(s.Freq()), s.Next()}; }
  void To(State s) const {
    s.p[0] = symbol;
    s.p[1] = freq;
    s.SetNext(next);
  }
  uint8_t Symbol() const { return symbol; }
  uint32_t Freq() const { return freq; }
  PpmRef Next() const { return next; }
};

inline void SwapStates(State a, State b) {
  const StateValue t = StateValue::Of(a);
  StateValue::Of(b).To(a);
  t.To(b);
}

// A context, by address.
struct Context {
  uint8_t* p;
  uint32_t StateCount() const { return LoadLittle16(p); }
  void SetStateCount(uint32_t n) const { StoreLittle16(p, n); }
  uint32_t TotalFreq() const { return LoadLittle16(p + 2); }
  void SetTotalFreq(uint32_t f) const { StoreLittle16(p + 2, f); }
  void AddTotalFreq(uint32_t f) const { StoreLittle16(p + 2, LoadLittle16(p + 2) + f); }
  PpmRef States() const { return LoadLittle32(p + 4); }
  void SetStates(PpmRef r) const { StoreLittle32(p + 4, r); }
  State Single() const { return {p + 2}; }
  PpmRef Suffix() const { return LoadLittle32(p + 8); }
  void SetSuffix(PpmRef r) const { StoreLittle32(p + 8, r); }
};

}  // namespace vnk::ppm
