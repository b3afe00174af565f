#include "pack/filter_detection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pack/filter_planner.h"
#include "pack/lz_compressor.h"
#include "support/byte_order.h"

namespace vnk::pack {

namespace {

// Items are classified in windows of this size: small enough to follow a
// file's sections, large enough for a steady statistic.
constexpr size_t kWindow = 1u << 16;
// The delta statistic looks at the start of each window only.
constexpr size_t kDeltaSample = 1u << 14;
// Filtering must save this share of a trial's size to be kept ...
constexpr double kTrialGain = 0.98;
// ... on a trial of at most this many bytes from the region's start.
constexpr size_t kTrialSize = 1u << 20;


// Whether the item holds `text` (without its terminator, but with any zero
// bytes inside it) at `at`.
template <size_t N>
bool HasText(const uint8_t* data, size_t size, size_t at, const char (&text)[N]) {
  return at <= size && size - at >= N - 1 && std::memcmp(data + at, text, N - 1) == 0;
}

// Bits per byte of the bytes' order-0 statistics.
double Entropy(const uint32_t* counts, size_t total) {
  double bits = 0;
  for (int i = 0; i < 256; i++) {
    if (counts[i]) bits -= counts[i] * std::log2(static_cast<double>(counts[i]) / total);
  }
  return total ? bits / total : 0;
}

size_t PackedSize(const std::vector<uint8_t>& bytes) {
  LzCompressor compressor(*FindLzLevel("fastest"));
  std::vector<uint8_t> packed;
  return compressor.PackItem(bytes.data(), bytes.size(), false, packed) ? packed.size() : bytes.size();
}

// A calls or jumps whose operand, relative to the next instruction, reaches
// less than 16 MiB either way: its top byte is 0 or FF. In other data such
// operands are rare.
size_t NearBranches(const uint8_t* data, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i + 5 <= size; i++) {
    if ((data[i] & 0xFE) != 0xE8) continue;
    const uint8_t top = data[i + 4];
    if (top == 0 || top == 0xFF) {
      count++;
      i += 4;
    }
  }
  return count;
}

enum class WindowKind { Plain, X86, Delta };

struct WindowClass {
  WindowKind kind = WindowKind::Plain;
  uint32_t stride = 0;
  bool operator==(const WindowClass& other) const { return kind == other.kind && stride == other.stride; }
};

WindowClass Classify(const uint8_t* data, size_t size, ImageKind image) {
  WindowClass result;
  if (image != ImageKind::OtherMachine && LooksLikeX86(data, size, image == ImageKind::X86)) {
    result.kind = WindowKind::X86;
  } else if ((result.stride = DeltaStride(data, std::min(size, kDeltaSample))) != 0) {
    result.kind = WindowKind::Delta;
  }
  return result;
}

FilterRegion RegionOf(const WindowClass& window, size_t start, size_t length) {
  FilterRegion region;
  region.start = start;
  region.length = length;
  if (window.kind == WindowKind::X86) {
    region.kind.type = StandardFilter::X86Call;
  } else {
    region.kind.type = StandardFilter::Delta;
    region.kind.reg0 = region.unit = window.stride;
  }
  return region;
}

}  // namespace

bool FilterPays(const uint8_t* data, const FilterRegion& region) {
  const size_t sampleLength = static_cast<size_t>(std::min<uint64_t>(region.length, kTrialSize));
  const uint8_t* sample = data + static_cast<size_t>(region.start);
  std::vector<FilterBlock> blocks;
  AppendBlocks(blocks, region.kind, 0, sampleLength, region.unit);
  if (blocks.empty()) return false;
  const FilteredItem filtered = FilterItem(sample, sampleLength, blocks);
  return PackedSize(filtered.bytes) < kTrialGain * PackedSize(std::vector<uint8_t>(sample, sample + sampleLength));
}

std::vector<FilterRegion> ScanRegions(const uint8_t* data, size_t size, ImageKind image) {
  std::vector<FilterRegion> regions;
  WindowClass current;
  size_t currentStart = 0;
  for (size_t at = 0;; at += kWindow) {
    // Past the end, a plain window closes the last region.
    const WindowClass window = at < size ? Classify(data + at, std::min(kWindow, size - at), image) : WindowClass();
    if (!(window == current)) {
      if (current.kind != WindowKind::Plain) {
        regions.push_back(RegionOf(current, currentStart, std::min(at, size) - currentStart));
      }
      current = window;
      currentStart = at;
    }
    if (at >= size) break;
  }
  return regions;
}

ImageKind ExecutableKind(const uint8_t* data, size_t size) {
  if (HasText(data, size, 0, "\x7F" "ELF") && size >= 20) {
    const uint32_t machine = data[5] == 2 ? (data[18] << 8 | data[19]) : LoadLittle16(data + 18);
    return machine == 3 || machine == 62 ? ImageKind::X86 : ImageKind::OtherMachine;
  }
  if (HasText(data, size, 0, "MZ") && size >= 0x40) {
    const size_t pe = LoadLittle32(data + 0x3C);
    if (HasText(data, size, pe, "PE\0\0") && size - pe >= 6) {
      const uint32_t machine = LoadLittle16(data + pe + 4);
      return machine == 0x14C || machine == 0x8664 ? ImageKind::X86 : ImageKind::OtherMachine;
    }
    return ImageKind::X86;  // an old DOS program
  }
  if (size >= 8) {
    const uint32_t magic = LoadLittle32(data);
    if (magic == 0xFEEDFACEu || magic == 0xFEEDFACFu) {
      const uint32_t cpu = LoadLittle32(data + 4) & 0xFFFFFF;
      return cpu == 7 ? ImageKind::X86 : ImageKind::OtherMachine;
    }
  }
  return ImageKind::Unknown;
}

bool FindWaveSamples(const uint8_t* data, size_t size, FilterRegion& region) {
  return FindWaveSamples(data, size, size, region);
}

bool FindWaveSamples(const uint8_t* data, size_t available, uint64_t size, FilterRegion& region) {
  if (!HasText(data, available, 0, "RIFF") || !HasText(data, available, 8, "WAVE")) return false;
  uint32_t frameBytes = 0;
  for (size_t at = 12; at + 8 <= available;) {
    const uint64_t chunkSize = LoadLittle32(data + at + 4);
    const size_t body = at + 8;
    if (HasText(data, available, at, "fmt ") && chunkSize >= 16 && available - body >= 16) {
      const uint32_t format = LoadLittle16(data + body);
      const uint32_t blockAlign = LoadLittle16(data + body + 12);
      const uint32_t bits = LoadLittle16(data + body + 14);
      if ((format != 1 && format != 0xFFFE) || bits % 8 != 0) return false;
      frameBytes = blockAlign;
    } else if (HasText(data, available, at, "data")) {
      if (frameBytes == 0 || frameBytes > 256) return false;
      region.kind = FilterBlock();
      region.kind.type = StandardFilter::Audio;
      region.kind.reg0 = region.unit = frameBytes;
      region.start = body;
      region.length = std::min<uint64_t>(chunkSize, size - body);
      return true;
    }
    if (chunkSize > available - body) return false;
    at = static_cast<size_t>(body + chunkSize + (chunkSize & 1));  // chunks are padded to even sizes
  }
  return false;
}

bool FindBitmapPixels(const uint8_t* data, size_t size, FilterRegion& region) {
  return FindBitmapPixels(data, size, size, region);
}

bool FindBitmapPixels(const uint8_t* data, size_t available, uint64_t size, FilterRegion& region) {
  if (!HasText(data, available, 0, "BM") || available < 54 || LoadLittle32(data + 14) < 40) return false;
  const uint64_t pixels = LoadLittle32(data + 10);
  const int32_t width = static_cast<int32_t>(LoadLittle32(data + 18));
  const int32_t height = static_cast<int32_t>(LoadLittle32(data + 22));
  if (LoadLittle16(data + 26) != 1 || LoadLittle16(data + 28) != 24 || LoadLittle32(data + 30) != 0) return false;
  if (width <= 0 || height == 0 || pixels >= size) return false;
  // Rows are padded to four bytes. The filter decodes one colour after the
  // other, so it can only look up at a pixel of the same colour: rows must be
  // whole pixels (widths that are multiples of 4, or rows without padding).
  // A block holds two rows at least, or the pixels above could not be used.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  if (rowBytes % 3 != 0 || 2 * rowBytes > MaxBlockLength(StandardFilter::Rgb)) return false;
  region.kind = FilterBlock();
  region.kind.type = StandardFilter::Rgb;
  region.kind.reg0 = static_cast<uint32_t>(rowBytes + 3);
  region.kind.reg1 = 0;  // blue, green, red: green sits between the others from the row's start
  region.unit = static_cast<uint32_t>(rowBytes);
  region.start = pixels;
  region.length = std::min<uint64_t>(rowBytes * static_cast<uint64_t>(std::abs(static_cast<int64_t>(height))),
                                     size - pixels);
  return true;
}

bool LooksLikeX86(const uint8_t* data, size_t size, bool relaxed) {
  // Compiled code has a call or jump every 50 to 200 bytes; most reach near.
  const size_t per = relaxed ? 1024 : 256;
  return NearBranches(data, size) * per >= size && size >= 1024;
}

uint32_t DeltaStride(const uint8_t* data, size_t size) {
  // The bytes must carry some information, and a stride's differences must
  // take at most three quarters of it and save a bit per byte at least.
  constexpr uint32_t kMaxStride = 16;
  // Fewer bytes give statistics too rough to tell records from noise.
  constexpr size_t kMinSize = 4096;
  if (size < kMinSize) return 0;
  uint32_t plain[256] = {};
  for (size_t i = 0; i < size; i++) plain[data[i]]++;
  const double plainBits = Entropy(plain, size);
  // Differences cannot save a bit per byte of bytes that carry less (a run
  // of one byte carries nothing).
  if (plainBits < 1.0) return 0;
  // Multiples of a record's width do about as well as the width itself: a
  // longer stride must be clearly better.
  constexpr double kLongerStrideGain = 0.05;
  uint32_t best = 0;
  double bestBits = plainBits;
  for (uint32_t stride = 1; stride <= kMaxStride; stride++) {
    uint32_t counts[256] = {};
    for (size_t i = stride; i < size; i++) counts[static_cast<uint8_t>(data[i] - data[i - stride])]++;
    const double bits = Entropy(counts, size - stride);
    if (bits < bestBits - (best ? kLongerStrideGain : 0)) {
      bestBits = bits;
      best = stride;
    }
  }
  return bestBits <= 0.75 * plainBits && plainBits - bestBits >= 1.0 ? best : 0;
}

std::vector<FilterBlock> DetectFilters(const uint8_t* data, size_t size) {
  FilterSettings settings;
  settings.mode = FilterMode::Auto;
  FilterPlanner planner(settings);
  planner.StartItem(size);
  return planner.Plan(data, 0, size);
}

}  // namespace vnk::pack
