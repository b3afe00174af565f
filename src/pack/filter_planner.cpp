/*
 * Turns the settings into filter blocks one segment at a time, with StartItem called before an
 * item's first Plan. Auto mode reads the header once, at position 0, and then either follows the
 * header's samples or pixels, or scans each segment for code and record regions. The trial
 * decision made for media where it starts, or for a region that reaches a segment's end, is kept
 * in members so later segments reuse it instead of packing again.
 */
#include "pack/filter_planner.h"

#include <algorithm>

namespace vnk::pack {

namespace {

// The first multiple of `unit` after `origin` at or after `at`.
uint64_t AlignUp(uint64_t at, uint64_t origin, uint32_t unit) {
  // Positions before `origin` snap to it. Example: at 101, origin 40, unit 3 gives 40 + (61 + 2) /
  // 3 * 3 = 103.
  if (at <= origin) return origin;
  return origin + (at - origin + unit - 1) / unit * unit;
}

bool SameKind(const FilterRegion& a, const FilterRegion& b) {
  return a.kind.type == b.kind.type && a.kind.reg0 == b.kind.reg0 && a.kind.reg1 == b.kind.reg1 && a.unit == b.unit;
}

}  // namespace

void FilterPlanner::StartItem(uint64_t size) {
  itemSize_ = size;
  image_ = ImageKind::Unknown;
  hasMedia_ = mediaDecided_ = mediaPays_ = carryValid_ = false;
}

std::vector<FilterBlock> FilterPlanner::Plan(const uint8_t* data, uint64_t at, size_t size) {
  std::vector<FilterBlock> blocks;
  switch (settings_.mode) {
    case FilterMode::None:
      break;
    case FilterMode::Forced: {
      // Forced units count from the item's start, so a segment that begins mid-unit starts at the
      // next unit.
      const uint64_t from = AlignUp(at, 0, settings_.forcedUnit);
      if (from < at + size) AppendBlocks(blocks, settings_.forced, from, at + size - from, settings_.forcedUnit);
      break;
    }
    case FilterMode::Auto:
      // Only the first segment holds the header; later segments reuse image_ and media_.
      if (at == 0) {
        image_ = ExecutableKind(data, size);
        hasMedia_ = FindWaveSamples(data, size, itemSize_, media_) || FindBitmapPixels(data, size, itemSize_, media_);
      }
      if (hasMedia_) {
        PlanMedia(data, at, size, blocks);
      } else {
        PlanRegions(data, at, size, blocks);
      }
      break;
  }
  return blocks;
}

// The part of the samples or pixels in this segment, in whole units counted
// from their start.
void FilterPlanner::PlanMedia(const uint8_t* data, uint64_t at, size_t size, std::vector<FilterBlock>& blocks) {
  const uint64_t from = AlignUp(at, media_.start, media_.unit);
  const uint64_t to = std::min(media_.start + media_.length, at + size);
  if (from >= to) return;
  if (!mediaDecided_) {
    FilterRegion local = media_;
    // FilterPays takes positions in `data`, which starts at the item's `at`.
    local.start = from - at;
    local.length = to - from;
    mediaPays_ = FilterPays(data, local);
    mediaDecided_ = true;
  }
  if (mediaPays_) AppendBlocks(blocks, media_.kind, from, to - from, media_.unit);
}

void FilterPlanner::PlanRegions(const uint8_t* data, uint64_t at, size_t size, std::vector<FilterBlock>& blocks) {
  bool carried = false;
  for (const FilterRegion& region : ScanRegions(data, size, image_)) {
    bool pays = true;
    if (region.kind.type != StandardFilter::X86Call) {
      // A region inherits the earlier decision only when it starts this segment, the last one
      // ended exactly here, and both share type, registers and unit.
      const bool continues = carryValid_ && region.start == 0 && carryEnd_ == at && SameKind(region, carry_);
      pays = continues ? carryPays_ : FilterPays(data, region);
    }
    if (pays) AppendBlocks(blocks, region.kind, at + region.start, region.length, region.unit);
    if (region.start + region.length == size) {
      carry_ = region;
      carryPays_ = pays;
      carried = true;
    }
  }
  // With no region reaching this segment's end, the next segment's regions get their own trials.
  carryValid_ = carried;
  carryEnd_ = at + size;
}

}  // namespace vnk::pack
