// Writes the filter records of an LZ stream: the bytes that follow main
// symbol 257 and ask the decoder to run a standard filter on a block of its
// window.
//
// A record is short when it can lean on what the decoder remembers: the
// filter number used last (no number then), the block length last used with
// that number (no length then), and the programs it already holds (a number
// it knows is sent without code). The writer keeps the same table the decoder
// keeps, so it knows what may be left out; in a solid stream the table runs on
// from item to item, as the decoder's does, and a non-solid item starts empty.
#pragma once
#include <cstdint>
#include <vector>

#include "unpack/filter_standard.h"

namespace vnk::pack {

// One use of a standard filter on a block.
struct FilterUse {
  StandardFilter type = StandardFilter::None;
  uint32_t blockLength = 0;  // bytes of the window the filter reads
  // Registers 0 and 1: the channel count of delta and audio, the row bytes
  // plus 3 and the position of the first red byte of RGB.
  uint32_t reg0 = 0;
  uint32_t reg1 = 0;
};

class FilterRecordWriter {
 public:
  // Forgets every filter: the decoder's state at a non-solid item.
  void Reset() { *this = FilterRecordWriter(); }

  // The record (first byte, length bytes, body) for `use` on a block that
  // starts `startOffset` bytes after the decoder's position when it reads the
  // record, and updates the table as the decoder will.
  std::vector<uint8_t> Record(const FilterUse& use, uint32_t startOffset);

 private:
  uint32_t NumberOf(StandardFilter type) const;

  std::vector<StandardFilter> table_;  // the program of each filter number
  std::vector<uint32_t> savedLengths_;
  uint32_t defaultFilter_ = 0;
};

}  // namespace vnk::pack
