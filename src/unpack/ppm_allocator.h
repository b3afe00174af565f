// The unit allocator of the PPM model: one heap, cut into 12-byte units,
// holding every context and state array of the model.
//
// Its rules are part of the stream format, not a matter of taste: the model
// restarts itself when this heap is full, and where that happens decides the
// decoded bytes. So the heap is laid out identically on every build: records
// refer to each other by 32-bit offsets from the heap's base (0 is "none"),
// units are 12 bytes whatever the pointer size, and free blocks are reused in
// exactly the order given below.
//
// Layout: the lowest eighth of the heap is the text area, which grows upward
// and holds the raw symbols that contexts point into before they have a
// context of their own. Above it lies the units area. Its never-used middle
// (the gap) shrinks from both ends: contexts are cut from its top, state
// arrays from its bottom. Freed blocks go to 38 lists by size class; when
// nothing else is left, free blocks are merged, and in the last resort the
// units area grows down into the text area.
#pragma once
#include <cstdint>

namespace vnk {

using PpmRef = uint32_t;

class PpmAllocator {
 public:
  static constexpr uint32_t kUnitSize = 12;
  static constexpr uint32_t kSizeClasses = 38;
  static constexpr uint32_t kMaxUnits = 128;

  PpmAllocator() = default;
  ~PpmAllocator() { Release(); }
  PpmAllocator(const PpmAllocator&) = delete;
  PpmAllocator& operator=(const PpmAllocator&) = delete;

  // Makes a heap of `heapSize` bytes, keeping the present one when it has
  // the same size. False, with no heap, when the memory is not there.
  [[nodiscard]] bool Start(uint32_t heapSize);
  void Release();
  bool HasHeap() const { return heap_ != nullptr; }
  // Forgets every record: all lists empty, text area empty, whole gap free.
  void Reset();

  // One unit for a context; 0 when the heap is full.
  PpmRef AllocContext();
  // A block of n units (1 to 128); 0 when the heap is full.
  PpmRef AllocUnits(uint32_t units);
  // The array of n units at `block` made one unit longer, moved when its
  // size class changes; 0 when the heap is full.
  PpmRef GrowUnits(PpmRef block, uint32_t units);
  // The array of `from` units at `block` cut to `to` units; may move.
  PpmRef ShrinkUnits(PpmRef block, uint32_t from, uint32_t to);
  void FreeUnits(PpmRef block, uint32_t units);

  uint8_t* At(PpmRef ref) const { return heap_ + ref; }
  // Asks the processor to fetch the record at `ref` ahead of its use. Any
  // reference will do, even a damaged one: a prefetch never faults, and the
  // address is formed as an integer, never as a pointer outside the heap.
  void Prefetch(PpmRef ref) const {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(heap_) + ref));
  }

  // The text area: [0, textPos) holds symbols, and it may grow to textLimit,
  // which is also the lowest byte of the units area (the two move together
  // when the units area takes room from the text).
  PpmRef textPos = 0;
  PpmRef textLimit = 0;
  // The end of the last whole unit: nothing the model uses lies above it.
  PpmRef heapTop = 0;

 private:
  struct SizeTables;
  static const SizeTables& Tables();

  void Push(uint32_t index, PpmRef block);
  PpmRef Pop(uint32_t index);
  PpmRef AllocRare(uint32_t index);
  void FreeTail(PpmRef block, uint32_t units);
  void MergeFreeBlocks();

  uint8_t* heap_ = nullptr;
  uint32_t heapSize_ = 0;
  uint32_t heapAllocation_ = 0;  // bytes of heap_, for releasing it
  PpmRef sizeLists_[kSizeClasses] = {};
  // Bit i set when sizeLists_[i] holds a block: once the gap is used up the
  // rare allocation finds the next larger list that does in one step.
  uint64_t nonEmptyLists_ = 0;
  PpmRef gapLow_ = 0;
  PpmRef gapHigh_ = 0;
  uint8_t mergeCountdown_ = 0;
};

}  // namespace vnk
