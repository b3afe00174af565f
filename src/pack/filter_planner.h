// Plans the filter blocks of an item a segment at a time, so that the
// compressor never needs the whole item: none, one forced filter on every
// item, or the filters that content detection finds.
//
// Detection reads the item's header (executable kind, the samples of a WAV
// file, the pixels of a BMP file) from its first segment. Regions of code
// and records are found in each segment; a region that runs on from the
// previous segment keeps the decision that the trial packing made where it
// began, as one region of the whole item would. Blocks never cross a
// segment's end: a region is cut there, and a unit that does not fit goes
// unfiltered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/filter_detection.h"
#include "pack/filter_settings.h"

namespace vnk::pack {

class FilterPlanner {
 public:
  explicit FilterPlanner(const FilterSettings& settings) : settings_(settings) {}

  // A new item of `size` bytes.
  void StartItem(uint64_t size);
  // The blocks of the next segment of the item: `size` bytes at the item's
  // position `at`, a multiple of 64 KiB. Segments come in order, the first
  // at 0. Block positions are the item's.
  std::vector<FilterBlock> Plan(const uint8_t* data, uint64_t at, size_t size);

 private:
  void PlanMedia(const uint8_t* data, uint64_t at, size_t size, std::vector<FilterBlock>& blocks);
  void PlanRegions(const uint8_t* data, uint64_t at, size_t size, std::vector<FilterBlock>& blocks);

  FilterSettings settings_;
  uint64_t itemSize_ = 0;
  ImageKind image_ = ImageKind::Unknown;
  // The samples or pixels the header announces, and whether filtering them
  // pays (decided where they start).
  bool hasMedia_ = false;
  FilterRegion media_;
  bool mediaDecided_ = false;
  bool mediaPays_ = false;
  // The region that reached the end of the last segment.
  bool carryValid_ = false;
  FilterRegion carry_;
  uint64_t carryEnd_ = 0;
  bool carryPays_ = false;
};

}  // namespace vnk::pack
