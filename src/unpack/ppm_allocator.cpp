#include "unpack/ppm_allocator.h"

#include <cstring>

#include "support/byte_order.h"
#include "support/memory.h"

namespace vnk {

namespace {

// A block taken into the merge list is marked by this stamp in its first 16
// bits and its unit count in the next 16; its list links follow.
constexpr uint16_t kMergeStamp = 0xFFFF;
constexpr uint32_t kStampAt = 0, kUnitsAt = 2, kNextAt = 4, kPrevAt = 8;
// Two merged blocks must keep their unit count within 16 bits.
constexpr uint32_t kMergeLimit = 0x10000;
// Merging is costly; between merges the rare path runs this many times.
constexpr uint8_t kMergeInterval = 255;

}  // namespace

// Size classes: 1-4 units one apart, then 6-12 two apart, 15-24 three apart,
// and 28-128 four apart; a request takes the smallest class that holds it.
struct PpmAllocator::SizeTables {
  uint8_t unitsOf[kSizeClasses] = {};
  uint8_t indexOf[kMaxUnits] = {};
  constexpr SizeTables() {
    uint32_t units = 0, i = 0;
    for (uint32_t step = 1; step <= 4; step++) {
      for (uint32_t k = 0; k < (step == 4 ? 26u : 4u); k++) unitsOf[i++] = static_cast<uint8_t>(units += step);
    }
    for (uint32_t n = 1, index = 0; n <= kMaxUnits; n++) {
      if (unitsOf[index] < n) index++;
      indexOf[n - 1] = static_cast<uint8_t>(index);
    }
  }
};

const PpmAllocator::SizeTables& PpmAllocator::Tables() {
  static constexpr SizeTables kTables;
  return kTables;
}

bool PpmAllocator::Start(uint32_t heapSize) {
  if (heap_ && heapSize_ == heapSize) return true;
  Release();
  heapTop = heapSize / kUnitSize * kUnitSize;
  // One unit more than the units need, never handed out: merging reads the
  // stamp of the block after the highest one, and zeroes there stop it.
  const uint32_t allocation = heapTop + kUnitSize;
  heap_ = static_cast<uint8_t*>(AllocateLarge(allocation));  // zero-filled
  if (!heap_) return false;
  heapAllocation_ = allocation;
  heapSize_ = heapSize;
  return true;
}

void PpmAllocator::Release() {
  FreeLarge(heap_, heapAllocation_);
  heap_ = nullptr;
  heapAllocation_ = 0;
  heapSize_ = 0;
}

void PpmAllocator::Reset() {
  std::memset(sizeLists_, 0, sizeof sizeLists_);
  nonEmptyLists_ = 0;
  textPos = 0;
  // The upper seven eighths of the heap, in whole units, hold the units.
  const uint32_t unitsSize = kUnitSize * (heapSize_ / 8 / kUnitSize * 7);
  textLimit = gapLow_ = heapSize_ - unitsSize;
  gapHigh_ = gapLow_ + unitsSize;
  mergeCountdown_ = 0;
}

void PpmAllocator::Push(uint32_t index, PpmRef block) {
  StoreLittle32(At(block), sizeLists_[index]);
  sizeLists_[index] = block;
  nonEmptyLists_ |= uint64_t{1} << index;
}

PpmRef PpmAllocator::Pop(uint32_t index) {
  const PpmRef block = sizeLists_[index];
  sizeLists_[index] = LoadLittle32(At(block));
  if (sizeLists_[index] == 0) nonEmptyLists_ &= ~(uint64_t{1} << index);
  return block;
}

PpmRef PpmAllocator::AllocContext() {
  if (gapHigh_ != gapLow_) return gapHigh_ -= kUnitSize;
  if (sizeLists_[0]) return Pop(0);
  return AllocRare(0);
}

PpmRef PpmAllocator::AllocUnits(uint32_t units) {
  const uint32_t index = Tables().indexOf[units - 1];
  if (sizeLists_[index]) return Pop(index);
  const uint32_t size = Tables().unitsOf[index] * kUnitSize;
  if (gapHigh_ - gapLow_ >= size) {
    const PpmRef block = gapLow_;
    gapLow_ += size;
    return block;
  }
  return AllocRare(index);
}

PpmRef PpmAllocator::AllocRare(uint32_t index) {
  const SizeTables& t = Tables();
  if (mergeCountdown_ == 0) {
    mergeCountdown_ = kMergeInterval;
    MergeFreeBlocks();
    if (sizeLists_[index]) return Pop(index);
  }
  // The smallest larger class with a free block.
  const uint64_t larger = nonEmptyLists_ >> (index + 1) << (index + 1);
  if (larger) {
    const uint32_t j = static_cast<uint32_t>(__builtin_ctzll(larger));
    const PpmRef block = Pop(j);
    FreeTail(block + t.unitsOf[index] * kUnitSize, t.unitsOf[j] - t.unitsOf[index]);
    return block;
  }
  mergeCountdown_--;
  const uint32_t size = t.unitsOf[index] * kUnitSize;
  if (textLimit - textPos <= size) return 0;
  return textLimit -= size;
}

// Puts `units` free units at `block` into the lists: one block when the
// count is a class size, else a block of the class below it and the rest.
void PpmAllocator::FreeTail(PpmRef block, uint32_t units) {
  const SizeTables& t = Tables();
  uint32_t index = t.indexOf[units - 1];
  if (t.unitsOf[index] != units) {
    index--;
    Push(index, block);
    block += t.unitsOf[index] * kUnitSize;
    units -= t.unitsOf[index];
    index = t.indexOf[units - 1];
  }
  Push(index, block);
}

PpmRef PpmAllocator::GrowUnits(PpmRef block, uint32_t units) {
  const SizeTables& t = Tables();
  if (t.indexOf[units - 1] == t.indexOf[units]) return block;
  const PpmRef grown = AllocUnits(units + 1);
  if (grown) {
    std::memcpy(At(grown), At(block), units * kUnitSize);
    Push(t.indexOf[units - 1], block);
  }
  return grown;
}

PpmRef PpmAllocator::ShrinkUnits(PpmRef block, uint32_t from, uint32_t to) {
  const SizeTables& t = Tables();
  const uint32_t oldIndex = t.indexOf[from - 1], newIndex = t.indexOf[to - 1];
  if (oldIndex == newIndex) return block;
  if (sizeLists_[newIndex]) {
    const PpmRef moved = Pop(newIndex);
    std::memcpy(At(moved), At(block), to * kUnitSize);
    Push(oldIndex, block);
    return moved;
  }
  FreeTail(block + t.unitsOf[newIndex] * kUnitSize, t.unitsOf[oldIndex] - t.unitsOf[newIndex]);
  return block;
}

void PpmAllocator::FreeUnits(PpmRef block, uint32_t units) { Push(Tables().indexOf[units - 1], block); }

// Joins free blocks that lie next to each other in memory and sorts the
// result back into the lists, in pieces of at most 128 units.
void PpmAllocator::MergeFreeBlocks() {
  // A zero stamp at the gap's bottom stops a merge that reaches it.
  if (gapLow_ != gapHigh_) *At(gapLow_) = 0;

  // Every free block into one doubly linked list, each at its front.
  PpmRef head = 0;
  for (uint32_t index = 0; index < kSizeClasses; index++) {
    while (sizeLists_[index]) {
      const PpmRef block = Pop(index);
      uint8_t* p = At(block);
      StoreLittle16(p + kStampAt, kMergeStamp);
      StoreLittle16(p + kUnitsAt, Tables().unitsOf[index]);
      StoreLittle32(p + kNextAt, head);
      StoreLittle32(p + kPrevAt, 0);
      if (head) StoreLittle32(At(head) + kPrevAt, block);
      head = block;
    }
  }
  for (PpmRef block = head; block; block = LoadLittle32(At(block) + kNextAt)) {
    uint8_t* p = At(block);
    for (;;) {
      const PpmRef follower = block + LoadLittle16(p + kUnitsAt) * kUnitSize;
      const uint8_t* f = At(follower);
      const uint32_t joined = uint32_t{LoadLittle16(p + kUnitsAt)} + LoadLittle16(f + kUnitsAt);
      if (LoadLittle16(f + kStampAt) != kMergeStamp || joined >= kMergeLimit) break;
      const PpmRef next = LoadLittle32(f + kNextAt), prev = LoadLittle32(f + kPrevAt);
      if (prev) StoreLittle32(At(prev) + kNextAt, next);
      else head = next;
      if (next) StoreLittle32(At(next) + kPrevAt, prev);
      StoreLittle16(p + kUnitsAt, static_cast<uint16_t>(joined));
    }
  }
  for (PpmRef block = head; block;) {
    const PpmRef next = LoadLittle32(At(block) + kNextAt);
    uint32_t units = LoadLittle16(At(block) + kUnitsAt);
    for (; units > kMaxUnits; units -= kMaxUnits, block += kMaxUnits * kUnitSize) Push(kSizeClasses - 1, block);
    FreeTail(block, units);
    block = next;
  }
}

}  // namespace vnk
