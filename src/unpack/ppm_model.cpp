/*
 * Starts and resets the PPM model. Start allocates the heap, and ResetModel builds the order-0
 * root context holding all 256 symbols at freq 1 and seeds the binary and SEE tables. Restart
 * resets the model the same way but sets the stamp to 0, so AfterSymbol clears the mask after the
 * current symbol. FindSymbol scans a context's states one by one. HalveFreqs rescales a context
 * whose freq passed the limit; it keeps the states sorted by freq and shrinks their array when
 * states drop out.
 */
#include "unpack/ppm_model.h"

#include <cstring>

#include "unpack/ppm_symbol_coding.h"

namespace vnk {

using namespace ppm;

bool PpmModel::Start(uint32_t heapSize, uint32_t order) {
  if (!allocator_.Start(heapSize)) {
    current_ = 0;
    return false;
  }
  // Stamp 1 leaves every zeroed maskStamp_ entry unmasked.
  currentStamp_ = 1;
  orderLimit_ = order;
  ResetModel();
  dummySee_ = {0, kPeriodBits, 0};
  return true;
}

void PpmModel::ResetModel() {
  std::memset(maskStamp_, 0, sizeof maskStamp_);
  allocator_.Reset();
  // Set to minus the smaller of orderLimit_ and 12, minus 1; for example, order 6 gives -7.
  // BinaryProbability adds 32 to the column while hitRun_ stays negative.
  hitRunStart_ = -static_cast<int32_t>(orderLimit_ < kHitRunOrders ? orderLimit_ : kHitRunOrders) - 1;

  // The order-0 context with every symbol once.
  current_ = top_ = allocator_.AllocContext();
  const Context root = Ctx(current_);
  root.SetSuffix(0);
  orderDrop_ = orderLimit_;
  root.SetStateCount(256);
  // The 256 freqs of 1, plus an escape estimate of 1.
  root.SetTotalFreq(257);
  // 256 states of 6 bytes fit in 128 units of 12 bytes.
  const PpmRef states = allocator_.AllocUnits(256 / 2);
  root.SetStates(states);
  lastState_ = states;
  for (uint32_t i = 0; i < 256; i++) {
    const State s = StateAt(states) + static_cast<int32_t>(i);
    s.p[0] = static_cast<uint8_t>(i);
    s.SetFreq(1);
    s.SetNext(0);
  }
  hitRun_ = hitRunStart_;
  lastWasFirst_ = 0;

  for (uint32_t i = 0; i < 128; i++) {
    for (uint32_t k = 0; k < 8; k++) {
      // Each of the 64 columns starts from kBinaryEscapeStart[column % 8]; a higher row, meaning a
      // higher freq, takes less away from kBinScale.
      for (uint32_t m = 0; m < 64; m += 8) binFreq_[i][k + m] = static_cast<uint16_t>(kBinScale - kBinaryEscapeStart[k] / (i + 2));
    }
  }
  for (uint32_t i = 0; i < 25; i++) {
    // Row i starts with summ (5i + 10) << 3 and shift 3, so its first mean is 5i + 10.
    for (See& see : seeTable_[i]) see = {static_cast<uint16_t>((5 * i + 10) << (kPeriodBits - 4)), kPeriodBits - 4, 4};
  }
}

// The heap is full: the model starts again from order 0, and the mask is
// cleared after the symbol that caused this.
void PpmModel::Restart() {
  ResetModel();
  currentStamp_ = 0;
}

State PpmModel::FindSymbol(Context context, uint8_t symbol) const {
  State state = StateAt(context.States());
  for (uint32_t i = context.StateCount(); i > 0; i--, state = state + 1) {
    if (state.Symbol() == symbol) return state;
  }
  return {nullptr};
}

// Halves the freqs of `context` (whose states hold lastState), keeping them
// sorted, drops the states that reach 0, and re-estimates the escape.
void PpmModel::HalveFreqs(Context context) {
  const State first = StateAt(context.States());
  const uint32_t oldCount = context.StateCount();
  // The state just coded moves to the front, and the others shift down one place.
  for (State s = StateAt(lastState_); s != first; s = s + -1) SwapStates(s, s + -1);
  first.SetFreq(first.Freq() + 4);
  context.AddTotalFreq(4);
  // Subtracting the old freqs of the other states below leaves the escape estimate.
  int32_t escFreq = static_cast<int32_t>(context.TotalFreq()) - static_cast<int32_t>(first.Freq());
  // Below the highest order no state may drop out.
  const uint32_t adder = orderDrop_ != 0;
  // With adder 1 a freq of 1 stays 1. Only at the top order does it halve to 0 and drop out.
  first.SetFreq((first.Freq() + adder) >> 1);
  uint32_t total = first.Freq();
  for (uint32_t i = 1; i < oldCount; i++) {
    const State s = first + static_cast<int32_t>(i);
    escFreq -= static_cast<int32_t>(s.Freq());
    s.SetFreq((s.Freq() + adder) >> 1);
    total += s.Freq();
    // Insertion sort, which keeps the freqs in descending order.
    if (s.Freq() > (s + -1).Freq()) {
      const StateValue moving = StateValue::Of(s);
      State to = s;
      do {
        StateValue::Of(to + -1).To(to);
        to = to + -1;
      } while (to != first && moving.Freq() > (to + -1).Freq());
      moving.To(to);
    }
  }
  context.SetTotalFreq(total);

  uint32_t stateCount = oldCount;
  // Sorted descending, so any zero freqs sit at the end.
  if ((first + static_cast<int32_t>(oldCount - 1)).Freq() == 0) {
    uint32_t zeros = 0;
    while ((first + static_cast<int32_t>(oldCount - 1 - zeros)).Freq() == 0) zeros++;
    escFreq += static_cast<int32_t>(zeros);
    stateCount = oldCount - zeros;
    context.SetStateCount(stateCount);
    if (stateCount == 1) {
      StateValue only = StateValue::Of(first);
      uint32_t freq = only.Freq();
      // For example, freq 8 with escFreq 4 becomes 4 with 2, then 2 with 1.
      do {
        freq -= freq >> 1;
        escFreq >>= 1;
      } while (escFreq > 1);
      only.freq = static_cast<uint8_t>(freq);
      allocator_.FreeUnits(context.States(), (oldCount + 1) >> 1);
      only.To(context.Single());
      lastState_ = RefOf(context.Single());
      return;
    }
  }
  escFreq -= escFreq >> 1;
  context.AddTotalFreq(static_cast<uint32_t>(escFreq));
  const uint32_t oldUnits = (oldCount + 1) >> 1, newUnits = (stateCount + 1) >> 1;
  if (oldUnits != newUnits) context.SetStates(allocator_.ShrinkUnits(context.States(), oldUnits, newUnits));
  lastState_ = context.States();
}

}  // namespace vnk
