// The decoder's filter state: the table of filter definitions, the list of
// pending filters waiting for their blocks, the block length last used with
// each filter number, and the machine that runs them.
//
// A filter record in the stream (main symbol 257 of an LZ block, escape 3 of a
// PPM block) names a filter number, the window range it applies to and its
// parameters, and, the first time a number is used, its program. Records are
// read from either stream through FilterRecordSource; the window flush then
// runs each pending filter once its block is decoded, chaining filters that
// name the same block, and writes their output instead of the block.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"
#include "unpack/filter_program.h"
#include "unpack/filter_vm.h"

namespace vnk {

struct PendingFilter {
  FilterProgram* program;  // the definition, whose commands it runs
  uint32_t rangeStart;     // window index of the block
  uint32_t rangeLength;
  uint32_t useCount;
  // Set when the block lies beyond the next flush's unwritten range although
  // its index falls inside it: that flush passes the filter by once.
  bool deferOnce;
  uint32_t startRegs[7];
  // Copied to the global area for the run: the fixed fields, then the
  // record's data from offset 0x40.
  GrowBuffer<uint8_t> paramData;
};

// Which byte of a record a source is asked for: the LZ stream refills its
// input before body bytes only.
enum class RecordByte { Header, Body, LastBody };

// The bytes of one filter record from a stream.
class FilterRecordSource {
 public:
  // The next byte, or -1 when the stream cannot give it.
  virtual int NextByte(RecordByte which) = 0;

 protected:
  ~FilterRecordSource() = default;
};

class FilterQueue {
 public:
  FilterQueue() = default;
  ~FilterQueue() { ClearFilters(); }
  FilterQueue(const FilterQueue&) = delete;
  FilterQueue& operator=(const FilterQueue&) = delete;

  // Reads one record (a first byte, a length, a body) and queues it. The
  // positions are window indexes: the next byte to decode and the first
  // not yet written. False when the record is damaged, or when the memory
  // for it is not there (OutOfMemory): the item ends.
  bool ReadFilterRecord(FilterRecordSource& source, uint32_t decodePos, uint32_t flushedPos);
  bool QueueFilter(uint8_t first, const uint8_t* body, uint32_t length, uint32_t decodePos, uint32_t flushedPos);

  // Forgets every definition and pending filter (a non-solid item, or a
  // record that asks for it).
  void ClearFilters();

  // The pending list for the flush; entries may be empty (null).
  uint32_t PendingCount() const { return static_cast<uint32_t>(pending_.Size()); }
  PendingFilter* Pending(uint32_t index) { return pending_[index]; }
  // A flush that stops at an incomplete block lets every filter from it on
  // be considered again by the next flush.
  void ClearDeferOnceFrom(uint32_t index);

  // Runs pending filter `index` on its block, already placed at address 0,
  // then every filter right after it that names the same block at the length
  // of the output so far. Frees them all and returns where the final output
  // is. `outputCount` is the number of bytes written for the item so far.
  FilterOutput RunPendingChain(uint32_t index, int64_t outputCount);

  FilterVm& Vm() { return vm_; }

  // Whether a record failed for want of memory, not for damage: the run
  // cannot go on.
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  bool FailForMemory() {
    outOfMemory_ = true;
    return false;
  }
  FilterOutput RunFilter(PendingFilter& filter, int64_t outputCount);
  PendingFilter* NewPending(uint32_t number);
  void FreePending(uint32_t index);

  FilterVm vm_;
  GrowBuffer<FilterProgram*> table_;
  GrowBuffer<PendingFilter*> pending_;
  uint32_t emptyPending_ = 0;  // null entries in pending_
  GrowBuffer<uint32_t> savedLengths_;
  uint32_t defaultFilter_ = 0;
  GrowBuffer<uint8_t> body_;  // the record being read
  bool outOfMemory_ = false;
};

}  // namespace vnk
