// Finds the parts of an item that a standard filter makes smaller, by their
// content alone (the writer never sees more than an item's bytes):
//
// - x86 code, wherever calls (E8) and jumps (E9) with near targets are
//   dense: in executables and libraries of any format, and in code embedded
//   in other files. An x86 image header (ELF, PE, Mach-O) lowers the density
//   asked for; another architecture's header rules the filter out.
// - 16-bit and other PCM samples of a WAV file: audio, one channel per byte
//   of a sample frame.
// - 24-bit pixels of an uncompressed BMP file: RGB with the row length.
// - other fixed-width records, where byte differences at one stride are much
//   more predictable than the bytes themselves: delta at that stride.
//
// Headers only suggest a filter. Audio, RGB and delta regions are packed
// both ways (a sample, with the fastest level) and kept only when filtering
// pays; x86 is kept on its density alone, since its transform changes
// nothing but call and jump operands. A wrong guess can only cost size: the
// decoder undoes whatever transform the writer applied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/filter_blocks.h"

namespace vnk::pack {

// A stretch of an item that one filter kind suits, before it is cut into
// blocks of whole units.
struct FilterRegion {
  FilterBlock kind;  // type and registers
  uint64_t start = 0;
  uint64_t length = 0;
  uint32_t unit = 1;
};

// What an item's header says about its content.
enum class ImageKind { Unknown, X86, OtherMachine };
ImageKind ExecutableKind(const uint8_t* data, size_t size);

// The sample data of a PCM WAV file, or false.
bool FindWaveSamples(const uint8_t* data, size_t size, FilterRegion& region);
// The same from the item's first `available` bytes, in an item of `size`.
bool FindWaveSamples(const uint8_t* data, size_t available, uint64_t size, FilterRegion& region);
// The pixel rows of an uncompressed 24-bit BMP file, or false.
bool FindBitmapPixels(const uint8_t* data, size_t size, FilterRegion& region);
bool FindBitmapPixels(const uint8_t* data, size_t available, uint64_t size, FilterRegion& region);
// Whether [data, data + size) looks like x86 code: enough calls or jumps with
// near targets. `relaxed` for code inside an x86 image.
bool LooksLikeX86(const uint8_t* data, size_t size, bool relaxed);
// The stride (1 to 16) at which byte differences are far more predictable
// than the bytes, or 0.
uint32_t DeltaStride(const uint8_t* data, size_t size);

// The regions of x86 code and of records, by their content, in a stretch
// of an item that starts at a multiple of 64 KiB: each 64 KiB window is
// classified, and windows of one kind next to each other make one region.
// `image` is what the item's header says.
std::vector<FilterRegion> ScanRegions(const uint8_t* data, size_t size, ImageKind image);

// Packs the start of `region` (positions in `data`) plain and filtered;
// true when filtering saves enough.
bool FilterPays(const uint8_t* data, const FilterRegion& region);

// The blocks to filter in an item, in order.
std::vector<FilterBlock> DetectFilters(const uint8_t* data, size_t size);

}  // namespace vnk::pack
