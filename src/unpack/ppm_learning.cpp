// How the PPM model grows after each symbol: the symbol is added to every
// context above the one it was found in (with a freq inherited from the
// statistics below), the contexts that follow it are made or reached, and the
// model restarts from order 0 when its heap is full.
#include <cstring>

#include "unpack/ppm_model.h"
#include "unpack/ppm_symbol_coding.h"

namespace vnk {

using namespace ppm;

void PpmModel::LearnSymbol() {
  const State found = StateAt(lastState_);
  const StateValue fs = StateValue::Of(found);
  const Context context = Ctx(current_);
  // Where the symbol's next context exists already, it becomes the current
  // one when the work below is done.
  allocator_.Prefetch(fs.Next());

  // The symbol gains weight in the context one order lower too.
  State lower{nullptr};
  if (fs.Freq() < kMaxFreq / 4 && context.Suffix() != 0) {
    const Context suffix = Ctx(context.Suffix());
    if (suffix.StateCount() == 1) {
      lower = suffix.Single();
      if (lower.Freq() < 32) lower.SetFreq(lower.Freq() + 1);
    } else {
      lower = FindSymbol(suffix, fs.Symbol());
      if (!lower.p) return Restart();
      if (lower.p != StateAt(suffix.States()).p && lower.Freq() >= (lower + -1).Freq()) {
        SwapStates(lower, lower + -1);
        lower = lower + -1;
      }
      if (lower.Freq() < kMaxFreq - 9) {
        lower.SetFreq(lower.Freq() + 2);
        suffix.AddTotalFreq(2);
      }
    }
  }
  const State* fromSuffix = lower.p ? &lower : nullptr;

  if (orderDrop_ == 0) {
    current_ = top_ = BuildContextChain(true, fromSuffix);
    if (current_ == 0) return Restart();
    found.SetNext(current_);
    return;
  }

  // The symbol goes into the text; contexts that have not seen what follows
  // it yet point there.
  *allocator_.At(allocator_.textPos++) = fs.Symbol();
  PpmRef link = allocator_.textPos;
  if (allocator_.textPos >= allocator_.textLimit) return Restart();

  PpmRef next = fs.Next();
  if (next != 0) {
    if (next <= allocator_.textPos) {
      next = BuildContextChain(false, fromSuffix);
      if (next == 0) return Restart();
    }
    if (--orderDrop_ == 0) {
      link = next;
      if (top_ != current_) allocator_.textPos--;
    }
  } else {
    found.SetNext(link);
    next = current_;
  }

  // Add the symbol to each context from the top down to the one it was found
  // in, with a freq estimated from its weight there.
  const uint32_t ns = context.StateCount();
  const uint32_t s0 = context.TotalFreq() - ns - (fs.Freq() - 1);
  for (PpmRef ref = top_; ref != current_; ref = Ctx(ref).Suffix()) {
    const Context c = Ctx(ref);
    const uint32_t k = c.StateCount();
    if (k != 1) {
      if ((k & 1) == 0) {
        const PpmRef grown = allocator_.GrowUnits(c.States(), k >> 1);
        if (!grown) return Restart();
        c.SetStates(grown);
      }
      c.AddTotalFreq((2 * k < ns) + 2 * ((4 * k <= ns) & (c.TotalFreq() <= 8 * k)));
    } else {
      const PpmRef array = allocator_.AllocUnits(1);
      if (!array) return Restart();
      const State moved = StateAt(array);
      StateValue::Of(c.Single()).To(moved);
      c.SetStates(array);
      moved.SetFreq(moved.Freq() < kMaxFreq / 4 - 1 ? moved.Freq() * 2 : kMaxFreq - 4);
      c.SetTotalFreq(moved.Freq() + newCtxEscape_ + (ns > 3));
    }
    const uint32_t cf = 2 * fs.Freq() * (c.TotalFreq() + 6);
    const uint32_t sf = s0 + c.TotalFreq();
    uint32_t freq;
    if (cf < 6 * sf) {
      freq = 1 + (cf > sf) + (cf >= 4 * sf);
      c.AddTotalFreq(3);
    } else {
      freq = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c.AddTotalFreq(freq);
    }
    const State added = StateAt(c.States()) + static_cast<int32_t>(k);
    added.p[0] = fs.Symbol();
    added.SetFreq(freq);
    added.SetNext(link);
    c.SetStateCount(k + 1);
  }
  current_ = top_ = next;
}

// Makes the contexts that follow the last symbol in every order where they
// are still only a text position, and returns the highest of them (0 when the
// heap is full). `skip`: the current context itself already has its next
// context. `fromSuffix`: the symbol's state one order lower, when known.
PpmRef PpmModel::BuildContextChain(bool skip, const State* fromSuffix) {
  const State last = StateAt(lastState_);
  const PpmRef up = last.Next();
  State pending[kMaxOrder + 1];
  uint32_t count = 0;
  PpmRef ref = current_;

  bool walk = true;
  if (!skip) {
    pending[count++] = last;
    walk = Ctx(ref).Suffix() != 0;
  }
  State state{nullptr};
  bool known = false;
  if (walk && fromSuffix) {
    state = *fromSuffix;
    ref = Ctx(ref).Suffix();
    known = true;
  }
  while (walk) {
    if (!known) {
      ref = Ctx(ref).Suffix();
      const Context c = Ctx(ref);
      state = c.StateCount() != 1 ? FindSymbol(c, last.Symbol()) : c.Single();
      if (!state.p) return 0;
    }
    known = false;
    if (state.Next() != up) {
      ref = state.Next();
      break;
    }
    if (count == kMaxOrder + 1) return 0;
    pending[count++] = state;
    walk = Ctx(ref).Suffix() != 0;
  }
  if (count == 0) return ref;

  // The new contexts' one state: the symbol that followed in the text, with
  // a freq estimated from that symbol's weight in the context below.
  const uint8_t symbol = *allocator_.At(up);
  uint32_t freq;
  const Context below = Ctx(ref);
  if (below.StateCount() != 1) {
    if (ref <= allocator_.textPos) return 0;
    const State q = FindSymbol(below, symbol);
    if (!q.p) return 0;
    const uint32_t cf = q.Freq() - 1;
    const uint32_t s0 = below.TotalFreq() - below.StateCount() - cf;
    if (2 * cf <= s0) {
      freq = 1 + (5 * cf > s0);
    } else {
      // A zero s0 would divide by zero; 1 stands in for it.
      const uint32_t rest = s0 ? s0 : 1;
      freq = 1 + (2 * cf + 3 * rest - 1) / (2 * rest);
    }
  } else {
    freq = below.Single().Freq();
  }
  while (count > 0) {
    const PpmRef child = allocator_.AllocContext();
    if (!child) return 0;
    const Context c = Ctx(child);
    c.SetStateCount(1);
    const State single = c.Single();
    single.p[0] = symbol;
    single.SetFreq(freq);
    single.SetNext(up + 1);
    c.SetSuffix(ref);
    pending[--count].SetNext(child);
    ref = child;
  }
  return ref;
}

}  // namespace vnk
