#include "unpack/filter_queue.h"

#include <cstring>
#include <new>

#include "support/byte_order.h"
#include "support/memory.h"
#include "format/filter_record_format.h"
#include "format/lz_format.h"
#include "unpack/vm_bit_input.h"

namespace vnk {

using namespace filter_record;

namespace {

// Null when the memory is not there.
template <typename T>
T* NewObject() {
  void* memory = AllocateMemory(sizeof(T));
  return memory ? new (memory) T() : nullptr;
}

template <typename T>
void DeleteObject(T* object) {
  if (!object) return;
  object->~T();
  FreeMemory(object);
}

}  // namespace

bool FilterQueue::ReadFilterRecord(FilterRecordSource& source, uint32_t decodePos, uint32_t flushedPos) {
  const int first = source.NextByte(RecordByte::Header);
  if (first < 0) return false;
  uint32_t length = (first & 7) + 1;
  if (length == 7) {
    const int extra = source.NextByte(RecordByte::Header);
    if (extra < 0) return false;
    length = extra + 7;
  } else if (length == 8) {
    const int high = source.NextByte(RecordByte::Header);
    const int low = source.NextByte(RecordByte::Header);
    if (high < 0 || low < 0) return false;
    length = high * 256 + low;
  }
  if (!body_.SetSize(length)) return FailForMemory();
  for (uint32_t i = 0; i < length; i++) {
    const int byte = source.NextByte(i + 1 == length ? RecordByte::LastBody : RecordByte::Body);
    if (byte < 0) return false;
    body_[i] = static_cast<uint8_t>(byte);
  }
  return QueueFilter(static_cast<uint8_t>(first), body_.Data(), length, decodePos, flushedPos);
}

bool FilterQueue::QueueFilter(uint8_t first, const uint8_t* body, uint32_t length, uint32_t decodePos,
                              uint32_t flushedPos) {
  if (!vm_.AllocateMemory()) return FailForMemory();
  VmBitInput input(body, length);

  uint32_t number = defaultFilter_;
  if (first & kRecordNumber) {
    const uint32_t coded = input.ReadNumber();
    if (coded == 0) ClearFilters();
    number = coded == 0 ? 0 : coded - 1;
  }
  if (number > table_.Size() || number > savedLengths_.Size()) return false;
  defaultFilter_ = number;

  const bool isNew = number == table_.Size();
  if (isNew) {
    FilterProgram* added = NewObject<FilterProgram>();
    if (!added || !table_.Push(added)) {
      DeleteObject(added);
      return FailForMemory();
    }
    if (!savedLengths_.Push(0)) return FailForMemory();
  } else {
    table_[number]->useCount++;
  }
  FilterProgram& program = *table_[number];
  PendingFilter* pending = NewPending(number);
  if (!pending) return FailForMemory();
  PendingFilter& filter = *pending;

  uint32_t startOffset = input.ReadNumber();
  if (first & kRecordFarStart) startOffset += kFarStart;
  filter.rangeStart = (decodePos + startOffset) & lz::kWindowMask;
  filter.rangeLength = (first & kRecordLength) ? input.ReadNumber() : savedLengths_[number];
  filter.deferOnce = flushedPos != decodePos && ((flushedPos - decodePos) & lz::kWindowMask) <= startOffset;
  savedLengths_[number] = filter.rangeLength;

  std::memset(filter.startRegs, 0, sizeof filter.startRegs);
  filter.startRegs[3] = FilterVm::kGlobalAddress;
  filter.startRegs[4] = filter.rangeLength;
  filter.startRegs[5] = filter.useCount;
  if (first & kRecordRegisters) {
    const uint32_t mask = input.ReadBits(7);
    for (uint32_t i = 0; i < 7; i++) {
      if (mask & (1u << i)) filter.startRegs[i] = input.ReadNumber();
    }
  }

  if (isNew) {
    const uint32_t codeSize = input.ReadNumber();
    // The code is part of the record: a size beyond the record's body is
    // damage. Read as zeroes instead, a record of a few bytes (in a PPM
    // block a few symbols, which may take almost no input) would make the
    // decoder load a program of up to 64 KiB, record after record.
    if (codeSize == 0 || codeSize >= kMaxCodeSize || !input.HasBytes(codeSize)) return false;
    GrowBuffer<uint8_t> code;
    if (!code.SetSize(codeSize)) return FailForMemory();
    for (uint32_t i = 0; i < codeSize; i++) code[i] = static_cast<uint8_t>(input.ReadBits(8));
    if (!LoadProgram(code.Data(), codeSize, program)) return FailForMemory();
  }

  GrowBuffer<uint8_t>& param = filter.paramData;
  if (!param.SetSize(FilterVm::kGlobalFixedSize)) return FailForMemory();
  std::memset(param.Data(), 0, FilterVm::kGlobalFixedSize);
  std::memcpy(param.Data(), filter.startRegs, sizeof filter.startRegs);
  StoreLittle32(&param[FilterVm::kGlobalBlockLength], filter.rangeLength);
  StoreLittle32(&param[FilterVm::kGlobalUseCount], filter.useCount);

  if (first & kRecordData) {
    const uint32_t dataSize = input.ReadNumber();
    if (dataSize >= kMaxDataSize || !input.HasBytes(dataSize)) return false;  // the same for the data
    if (!param.SetSize(FilterVm::kGlobalFixedSize + dataSize)) return FailForMemory();
    for (uint32_t i = 0; i < dataSize; i++) {
      param[FilterVm::kGlobalFixedSize + i] = static_cast<uint8_t>(input.ReadBits(8));
    }
  }
  return true;
}

// The new filter goes after the pending ones, which close up in their order;
// the list never shrinks, so its slots are reused. Without empty slots that
// is an append: scanning the whole list for every record would make a stream
// of many records (a few bytes each, in PPM blocks even less) take time
// quadratic in their number.
PendingFilter* FilterQueue::NewPending(uint32_t number) {
  PendingFilter* filter = NewObject<PendingFilter>();
  if (!filter) return nullptr;
  filter->program = table_[number];
  filter->useCount = table_[number]->useCount;
  if (emptyPending_ == 0) {
    if (pending_.Push(filter)) return filter;
    DeleteObject(filter);
    return nullptr;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < pending_.Size(); i++) {
    if (pending_[i]) pending_[kept++] = pending_[i];
  }
  pending_[kept++] = filter;
  emptyPending_ = static_cast<uint32_t>(pending_.Size()) - kept;
  while (kept < pending_.Size()) pending_[kept++] = nullptr;
  return filter;
}

void FilterQueue::FreePending(uint32_t index) {
  if (!pending_[index]) return;
  DeleteObject(pending_[index]);
  pending_[index] = nullptr;
  emptyPending_++;
}

void FilterQueue::ClearFilters() {
  for (uint32_t i = 0; i < pending_.Size(); i++) FreePending(i);
  for (uint32_t i = 0; i < table_.Size(); i++) DeleteObject(table_[i]);
  pending_.Clear();
  emptyPending_ = 0;
  table_.Clear();
  savedLengths_.Clear();
  defaultFilter_ = 0;
}

void FilterQueue::ClearDeferOnceFrom(uint32_t index) {
  for (uint32_t i = index; i < pending_.Size(); i++) {
    if (pending_[i]) pending_[i]->deferOnce = false;
  }
}

FilterOutput FilterQueue::RunFilter(PendingFilter& filter, int64_t outputCount) {
  // A filter whose record failed before its parameters has none; it runs
  // on whatever the global area holds.
  if (filter.paramData.Size() > 0) {
    const uint64_t written = static_cast<uint64_t>(outputCount);
    filter.startRegs[6] = static_cast<uint32_t>(written);
    StoreLittle32(&filter.paramData[FilterVm::kGlobalWrittenLow], static_cast<uint32_t>(written));
    StoreLittle32(&filter.paramData[FilterVm::kGlobalWrittenHigh], static_cast<uint32_t>(written >> 32));
  }

  FilterProgram& program = *filter.program;
  const uint32_t constSize = static_cast<uint32_t>(program.constData.Size());
  const bool withConst = constSize >= 1 && constSize < FilterVm::kGlobalSize;
  bool succeeded = true;
  const FilterOutput output = vm_.Run(program.commands.Data(), static_cast<uint32_t>(program.commands.Size()),
                                      filter.startRegs, filter.paramData.Data(),
                                      static_cast<uint32_t>(filter.paramData.Size()),
                                      withConst ? program.constData.Data() : nullptr, withConst ? constSize : 0,
                                      &succeeded);
  // A program that failed once leaves every later block of its definition
  // unchanged.
  if (!succeeded && program.commands.Size() > 0) program.commands[0] = VmCommand();
  return output;
}

FilterOutput FilterQueue::RunPendingChain(uint32_t index, int64_t outputCount) {
  const uint32_t blockStart = pending_[index]->rangeStart;
  FilterOutput output = RunFilter(*pending_[index], outputCount);
  FreePending(index);
  for (uint32_t next = index + 1; next < pending_.Size(); next++) {
    PendingFilter* chained = pending_[next];
    if (!chained || chained->rangeStart != blockStart || chained->rangeLength != output.size || chained->deferOnce) {
      break;
    }
    vm_.PlaceBlock(0, vm_.Memory() + output.address, output.size);
    output = RunFilter(*chained, outputCount);
    FreePending(next);
  }
  return output;
}

}  // namespace vnk
