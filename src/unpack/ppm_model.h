// The PPM model of PPM blocks: prediction by partial matching over contexts
// of up to 64 bytes, with information inheritance (a new context starts with
// freqs estimated from the orders below it), secondary escape estimation (SEE)
// for contexts with masked symbols, and adaptive bit models for contexts that
// have seen one symbol only.
//
// The model is one piece shared by the decoder and the writer's encoder: the
// steps that code one symbol are a template over the coder (see
// ppm_symbol_coding.h); the decoder's coder picks the symbol from the range
// decoder's count, the encoder's finds the known symbol, and both then update
// the model through the same code. Everything that decides the model's next
// state (LearnSymbol, HalveFreqs, BuildContextChain, the restart when the heap
// is full) lives here once.
//
// Damaged input cannot take the model outside its heap: the references it
// follows from one symbol to the next are checked against the heap before use,
// and a model that found itself inconsistent refuses to decode until a block
// header starts it anew.
#pragma once
#include <cstdint>

#include "unpack/ppm_allocator.h"
#include "unpack/ppm_records.h"

namespace vnk {

class PpmModel {
 public:
  // Orders: 2 to 64.
  static constexpr uint32_t kMaxOrder = 64;

  // The heap of `heapSize` bytes (kept when its size is unchanged), then the
  // model restarted at `order`. False, with no model, when the memory for
  // the heap is not there.
  [[nodiscard]] bool Start(uint32_t heapSize, uint32_t order);
  void Release() {
    allocator_.Release();
    current_ = 0;
  }
  bool HasHeap() const { return allocator_.HasHeap(); }
  // A model that can code its next symbol.
  bool Ready() const { return current_ != 0; }

  // Codes one symbol with `coder` (see ppm_symbol_coding.h); returns the
  // symbol, or -1 when the model or the stream is inconsistent, after which
  // the model stays unusable until the next Start.
  template <class Coder>
  int CodeSymbol(Coder& coder);

 private:
  struct See {
    uint16_t summ;
    uint8_t shift;
    uint8_t count;
    uint32_t Mean();
    void Update();
  };

  ppm::Context Ctx(PpmRef ref) const { return {allocator_.At(ref)}; }
  ppm::State StateAt(PpmRef ref) const { return {allocator_.At(ref)}; }
  PpmRef RefOf(ppm::State s) const { return static_cast<PpmRef>(s.p - allocator_.At(0)); }
  // A reference that designates a context: above the text, inside the heap.
  bool IsContext(PpmRef ref) const { return ref > allocator_.textPos && ref <= allocator_.heapTop; }
  // The states of the context that follows the symbol just found: at the top
  // order it is the next symbol's context, whose states are then its first
  // read. Fetching them now overlaps that miss with this symbol's updates.
  void PrefetchNextStates(PpmRef next) const {
    if (orderDrop_ == 0 && IsContext(next)) allocator_.Prefetch(Ctx(next).States());
  }
  int Fail() {
    current_ = 0;
    return -1;
  }

  // The steps of CodeSymbol, by the kind of context (ppm_symbol_coding.h).
  template <class Coder>
  void CodeBinary(Coder& coder, ppm::Context context);
  template <class Coder>
  bool CodeInContext(Coder& coder, ppm::Context context);
  template <class Coder>
  bool CodeMasked(Coder& coder, ppm::Context context);

  // The model updates those steps share (inline, ppm_symbol_updates.h).
  uint16_t& BinaryProbability(ppm::Context context);
  void BinaryHit(uint16_t& probability, ppm::State single);
  void BinaryMiss(uint16_t& probability, ppm::State single);
  void FirstHit(ppm::Context context, ppm::State first, uint32_t scale);
  void LaterHit(ppm::Context context, ppm::State found);
  void ContextEscape(ppm::Context context);
  See& ChooseSee(ppm::Context context, uint32_t unmasked, uint32_t& scale);
  void MaskedHit(ppm::Context context, ppm::State found, See& see);
  void AfterSymbol();

  void ResetModel();
  void Restart();
  void HalveFreqs(ppm::Context context);
  void LearnSymbol();
  PpmRef BuildContextChain(bool skip, const ppm::State* fromSuffix);
  ppm::State FindSymbol(ppm::Context context, uint8_t symbol) const;

  PpmAllocator allocator_;
  PpmRef current_ = 0;
  PpmRef top_ = 0;
  PpmRef lastState_ = 0;
  uint32_t maskedCount_ = 0;
  uint32_t newCtxEscape_ = 0;
  uint32_t orderDrop_ = 0;
  int32_t hitRun_ = 0;
  int32_t hitRunStart_ = 0;
  uint32_t orderLimit_ = 0;
  uint8_t maskStamp_[256] = {};
  uint8_t currentStamp_ = 0;
  uint8_t lastWasFirst_ = 0;
  uint8_t prevHighFlag_ = 0;
  uint16_t binFreq_[128][64] = {};
  See seeTable_[25][16] = {};
  See dummySee_ = {};
};

}  // namespace vnk
