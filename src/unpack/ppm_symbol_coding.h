// The coding of one symbol with the PPM model, written once for both
// directions. A Coder supplies the range-coder side:
//   BinaryTakes(p, symbol)  the 14-bit count is taken; true when the binary
//                           context's symbol is the one coded (p = its
//                           probability out of 2^14)
//   Scale(total)            the count out of `total` is taken; false when the
//                           stream cannot be valid
//   Takes(symbol, hi)       true for the state coded, walking the states in
//                           order with hi the cumulative freq through it
//   Code(low, high)         the interval chosen, in the units of the last
//                           BinaryTakes or Scale
//   Normalise()             the range coder's byte-wise renormalisation
// The decoder's coder answers from the count it read; the encoder's from the
// symbol it was given. The model updates are the same calls either way.
#pragma once
#include "unpack/ppm_model.h"
#include "unpack/ppm_symbol_updates.h"

namespace vnk {

template <class Coder>
int PpmModel::CodeSymbol(Coder& coder) {
  if (!IsContext(current_)) return Fail();
  ppm::Context context = Ctx(current_);
  if (context.StateCount() != 1) {
    if (!IsContext(context.States())) return Fail();
    if (!CodeInContext(coder, context)) return Fail();
  } else {
    CodeBinary(coder, context);
  }
  // After an escape the symbol is coded again in the next lower context that
  // has symbols not yet excluded.
  while (lastState_ == 0) {
    coder.Normalise();
    do {
      orderDrop_++;
      current_ = context.Suffix();
      if (!IsContext(current_)) return Fail();
      context = Ctx(current_);
    } while (context.StateCount() == maskedCount_);
    if (!CodeMasked(coder, context)) return Fail();
  }
  const int symbol = StateAt(lastState_).Symbol();
  AfterSymbol();
  coder.Normalise();
  return symbol;
}

template <class Coder>
void PpmModel::CodeBinary(Coder& coder, ppm::Context context) {
  const ppm::State single = context.Single();
  // Most often the symbol is the one this context knows, and the context
  // that follows it is needed next: its fetch overlaps the suffix's.
  allocator_.Prefetch(single.Next());
  uint16_t& probability = BinaryProbability(context);
  // Below the top order LearnSymbol looks for the symbol in the suffix,
  // which BinaryProbability has just read.
  if (orderDrop_ != 0) allocator_.Prefetch(Ctx(context.Suffix()).States());
  if (coder.BinaryTakes(probability, single.Symbol())) {
    PrefetchNextStates(single.Next());
    coder.Code(0, probability);
    BinaryHit(probability, single);
  } else {
    coder.Code(probability, ppm::kBinScale);
    BinaryMiss(probability, single);
  }
}

template <class Coder>
bool PpmModel::CodeInContext(Coder& coder, ppm::Context context) {
  // The suffix is read next after an escape, and by LearnSymbol when the
  // model is below its top order.
  if (orderDrop_ != 0) allocator_.Prefetch(context.Suffix());
  const uint32_t scale = context.TotalFreq();
  if (!coder.Scale(scale)) return false;
  ppm::State state = StateAt(context.States());
  allocator_.Prefetch(state.Next());  // the likeliest symbol's next context
  uint32_t hi = state.Freq();
  if (coder.Takes(state.Symbol(), hi)) {
    PrefetchNextStates(state.Next());
    coder.Code(0, hi);
    FirstHit(context, state, scale);
    return true;
  }
  // The escape below reads the previous symbol's state.
  if (lastState_ == 0) return false;
  lastWasFirst_ = 0;
  for (uint32_t i = context.StateCount(); --i > 0;) {
    state = state + 1;
    hi += state.Freq();
    if (coder.Takes(state.Symbol(), hi)) {
      coder.Code(hi - state.Freq(), hi);
      LaterHit(context, state);
      return true;
    }
  }
  coder.Code(hi, scale);
  ContextEscape(context);
  return true;
}

template <class Coder>
bool PpmModel::CodeMasked(Coder& coder, ppm::Context context) {
  const uint32_t stateCount = context.StateCount();
  if (stateCount > 256 || maskedCount_ >= stateCount) return false;
  const uint32_t unmasked = stateCount - maskedCount_;
  // The states are fetched while the SEE choice reads the suffix.
  allocator_.Prefetch(context.States());
  uint32_t scale;
  See& see = ChooseSee(context, unmasked, scale);
  // LearnSymbol looks for the symbol in the suffix next, which the SEE choice
  // has just read.
  allocator_.Prefetch(Ctx(context.Suffix()).States());
  ppm::State candidates[256];
  uint32_t found = 0, hi = 0;
  ppm::State state = StateAt(context.States());
  // Without branches on the mask, which no predictor could foresee: every
  // state is written to the next place, which only an unmasked one keeps.
  for (uint32_t i = 0; i < stateCount && found < unmasked; i++, state = state + 1) {
    const uint32_t open = maskStamp_[state.Symbol()] != currentStamp_;
    candidates[found] = state;
    found += open;
    hi += state.Freq() & (0 - open);
  }
  if (found != unmasked) return false;
  scale += hi;
  if (!coder.Scale(scale)) return false;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < unmasked; i++) {
    sum += candidates[i].Freq();
    if (coder.Takes(candidates[i].Symbol(), sum)) {
      coder.Code(sum - candidates[i].Freq(), sum);
      MaskedHit(context, candidates[i], see);
      return true;
    }
  }
  coder.Code(hi, scale);
  for (uint32_t i = 0; i < unmasked; i++) maskStamp_[candidates[i].Symbol()] = currentStamp_;
  see.summ = static_cast<uint16_t>(see.summ + scale);
  maskedCount_ = stateCount;
  return true;
}

}  // namespace vnk
