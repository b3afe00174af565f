// The blocks of an item that the compressor filters, and the item as the
// decoder's window will hold it: every block replaced by its forward
// transform, everything between blocks as it is.
//
// Blocks are bounded by what the decoder's filter machine takes: filters
// that change a block in place (x86) run on blocks below the machine's global
// area, the others (delta, RGB, audio, upper case) write their output after
// the block and so run on blocks below half of it. The writer keeps to
// rounder, smaller sizes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/filter_record_writer.h"

namespace vnk::pack {

// A block in the item's own bytes.
struct FilterBlock {
  StandardFilter type = StandardFilter::None;
  uint64_t start = 0;  // position in the item
  uint32_t length = 0;
  uint32_t reg0 = 0;  // as in FilterUse
  uint32_t reg1 = 0;
};

// Largest block of the item's bytes the writer gives one filter.
uint32_t MaxBlockLength(StandardFilter type);

// Cuts [start, start + length) into blocks of `kind` (its type and
// registers) made of whole units (rows, samples, records), each at most
// MaxBlockLength bytes; a last piece shorter than a unit is left out.
void AppendBlocks(std::vector<FilterBlock>& blocks, const FilterBlock& kind, uint64_t start, uint64_t length,
                  uint32_t unit);

// A block as the decoder sees it: where it starts in the filtered bytes and
// the use the record announces (its length is the filtered length).
struct FilteredBlock {
  size_t start = 0;
  FilterUse use;
};

struct FilteredItem {
  std::vector<uint8_t> bytes;
  std::vector<FilteredBlock> blocks;
};

// Applies the forward transforms to `size` bytes of an item that start at
// its position `at`; `blocks` are in order, do not overlap and lie within
// those bytes.
FilteredItem FilterItem(const uint8_t* data, size_t size, const std::vector<FilterBlock>& blocks, uint64_t at = 0);

// The forward transform of one block: what the window holds for it. `data`
// holds the item's bytes from its position `at` on.
std::vector<uint8_t> EncodeBlock(const uint8_t* data, const FilterBlock& block, uint64_t at = 0);

}  // namespace vnk::pack
