/*
 * Prepares an item's bytes for the filter machine. AppendBlocks cuts a range into blocks that fit
 * a filter's size limit. EncodeBlock applies the forward transform to one block. FilterItem copies
 * the item, swaps each block for its encoded bytes, and records where each encoded block landed
 * and how long it is.
 */
#include "pack/filter_blocks.h"

#include <algorithm>

#include "unpack/filter_vm.h"

namespace vnk::pack {

namespace {

// In-place blocks stay below the machine's global area, blocks with output
// after them below half of it; both with room to spare.
constexpr uint32_t kMaxInPlaceBlock = 0x38000;
constexpr uint32_t kMaxCopyBlock = 0x1C000;
static_assert(kMaxInPlaceBlock < FilterVm::kGlobalAddress && kMaxCopyBlock < FilterVm::kGlobalAddress / 2);

}  // namespace

uint32_t MaxBlockLength(StandardFilter type) {
  switch (type) {
    case StandardFilter::X86Call:
    case StandardFilter::X86CallJump:
    case StandardFilter::Itanium:
      return kMaxInPlaceBlock;
    case StandardFilter::UpperCase:
      return kMaxCopyBlock / 2;  // each byte may become two
    default:
      return kMaxCopyBlock;
  }
}

void AppendBlocks(std::vector<FilterBlock>& blocks, const FilterBlock& kind, uint64_t start, uint64_t length,
                  uint32_t unit) {
  // The limit is rounded down to whole units. For the copy limit 0x1C000 with unit 3 this gives
  // 114687.
  const uint32_t most = MaxBlockLength(kind.type) / unit * unit;
  if (most == 0) return;
  // Blocks stop once less than one unit remains, so a tail shorter than a unit stays unfiltered. A
  // length of 10 with unit 4 yields one 8-byte block if the limit allows it.
  for (uint64_t at = start, end = start + length; end - at >= unit;) {
    FilterBlock block = kind;
    block.start = at;
    block.length = static_cast<uint32_t>(std::min<uint64_t>(most, (end - at) / unit * unit));
    blocks.push_back(block);
    at += block.length;
  }
}

std::vector<uint8_t> EncodeBlock(const uint8_t* data, const FilterBlock& block, uint64_t at) {
  const uint8_t* in = data + static_cast<size_t>(block.start - at);
  const uint32_t n = block.length;
  // Twice the input size, because the upper-case encoding can double it. Every other case trims
  // back to n below.
  std::vector<uint8_t> out(2 * static_cast<size_t>(n));
  switch (block.type) {
    case StandardFilter::X86Call:
    case StandardFilter::X86CallJump:
      // The decoder's offset is the number of bytes of the item written
      // before the block: its position in the item.
      std::copy(in, in + n, out.begin());
      X86Transform(out.data(), n, static_cast<uint32_t>(block.start), block.type == StandardFilter::X86CallJump,
                   true);
      break;
    case StandardFilter::Itanium:
      std::copy(in, in + n, out.begin());
      ItaniumTransform(out.data(), n, static_cast<uint32_t>(block.start), true);
      break;
    case StandardFilter::Delta:
      DeltaEncode(in, out.data(), n, block.reg0);
      break;
    case StandardFilter::Rgb:
      RgbEncode(in, out.data(), n, block.reg0, block.reg1);
      break;
    case StandardFilter::Audio:
      AudioEncode(in, out.data(), n, block.reg0);
      break;
    case StandardFilter::UpperCase:
      // Returns early with the encoded size, which can differ from n.
      out.resize(UpperCaseEncode(in, out.data(), n));
      return out;
    case StandardFilter::None:
      std::copy(in, in + n, out.begin());
      break;
  }
  out.resize(n);
  return out;
}

// The blocks must be sorted, must not overlap and must lie within [at, at + size). Each block's
// start is measured against the end of the previous one.
FilteredItem FilterItem(const uint8_t* data, size_t size, const std::vector<FilterBlock>& blocks, uint64_t at) {
  FilteredItem item;
  item.bytes.reserve(size + size / 16);
  size_t done = 0;
  for (const FilterBlock& block : blocks) {
    const size_t start = static_cast<size_t>(block.start - at);
    item.bytes.insert(item.bytes.end(), data + done, data + start);
    const std::vector<uint8_t> encoded = EncodeBlock(data, block, at);
    FilteredBlock filtered;
    // The start is measured in the filtered output, which shifts whenever an earlier block changed
    // length.
    filtered.start = item.bytes.size();
    filtered.use = {block.type, static_cast<uint32_t>(encoded.size()), block.reg0, block.reg1};
    item.blocks.push_back(filtered);
    item.bytes.insert(item.bytes.end(), encoded.begin(), encoded.end());
    done = start + block.length;
  }
  // The bytes after the last block are copied unchanged.
  item.bytes.insert(item.bytes.end(), data + done, data + size);
  return item;
}

}  // namespace vnk::pack
