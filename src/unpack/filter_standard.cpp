// The standard filters. Blocks too short for a scan (x86 under 5 bytes,
// Itanium under 22) are left unchanged, and every loop bound is computed so
// that no parameter from a stream can move a read or write outside the block
// and its output.
#include "unpack/filter_standard.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "crypt/crc32.h"
#include "support/byte_order.h"
#include "unpack/filter_vm.h"

namespace vnk {

namespace {

struct StandardProgram {
  uint32_t length;
  uint32_t crc;
  StandardFilter type;
};

constexpr StandardProgram kStandardPrograms[] = {
    {53, 0xAD576887u, StandardFilter::X86Call},  {57, 0x3CD7E57Eu, StandardFilter::X86CallJump},
    {120, 0x3769893Fu, StandardFilter::Itanium}, {29, 0x0E06077Du, StandardFilter::Delta},
    {149, 0x1C2C5DC8u, StandardFilter::Rgb},     {216, 0xBC85E701u, StandardFilter::Audio},
    {40, 0x46B9C560u, StandardFilter::UpperCase}};

// Filters that put their output after the block only run on blocks that
// leave room for it below the global area; the in-place ones on any block
// below it.
constexpr uint32_t kMaxInPlaceBlock = FilterVm::kGlobalAddress;
constexpr uint32_t kMaxCopyBlock = FilterVm::kGlobalAddress / 2;

constexpr int64_t kX86Range = 0x1000000;

// Absolute back to relative: values in [-p, 0) were shifted up by 2^24 by the
// encoder, values in [0, 2^24) are absolute; everything else was left alone.
int32_t X86Decode(int32_t a, int64_t p) {
  if (a < 0) return a + p >= 0 ? static_cast<int32_t>(a + kX86Range) : a;
  return a < kX86Range ? static_cast<int32_t>(a - p) : a;
}

int32_t X86Encode(int32_t r, int64_t p) {
  if (r >= -p && r < kX86Range - p) return static_cast<int32_t>(r + p);
  if (r >= kX86Range - p && r < kX86Range) return static_cast<int32_t>(r - kX86Range);
  return r;
}

// The template mask of bundle templates 16 to 31: which of the three slots
// hold branch instructions.
constexpr uint8_t kItaniumMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

uint32_t Field(const uint8_t* bundle, uint32_t bit, uint32_t width) {
  return (LoadLittle32(bundle + bit / 8) >> (bit % 8)) & ((1u << width) - 1);
}

void SetField(uint8_t* bundle, uint32_t bit, uint32_t width, uint32_t value) {
  const uint32_t mask = ((1u << width) - 1) << (bit % 8);
  const uint32_t word = LoadLittle32(bundle + bit / 8);
  StoreLittle32(bundle + bit / 8, (word & ~mask) | ((value << (bit % 8)) & mask));
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// The colour predicted for out[i] from the pixel to its left (`prev`), the one
// above and the one above left: the one nearest to prev + up − upLeft, a sum
// that may be negative.
uint32_t RgbPredicted(const uint8_t* out, uint32_t i, int64_t width, uint32_t prev, uint32_t readLimit) {
  const int64_t u = static_cast<int64_t>(i) - width;
  if (u < 3 || u >= readLimit) return prev;
  const int32_t up = out[u];
  const int32_t upLeft = out[u - 3];
  const int32_t left = static_cast<int32_t>(prev);
  const int32_t predicted = left + up - upLeft;
  const int32_t pa = Distance(predicted, left);
  const int32_t pb = Distance(predicted, up);
  const int32_t pc = Distance(predicted, upLeft);
  if (pa <= pb && pa <= pc) return prev;
  return static_cast<uint32_t>(pb <= pc ? up : upLeft);
}

int64_t RgbWidth(uint32_t widthReg) { return static_cast<int64_t>(static_cast<int32_t>(widthReg)) - 3; }

// One channel's adaptive predictor: three weights chosen every 32 samples by
// which of seven candidate adjustments would have erred least.
struct AudioPredictor {
  uint32_t prevByte = 0;
  int32_t prevDelta = 0;
  int32_t d1 = 0, d2 = 0, d3 = 0;
  int32_t k1 = 0, k2 = 0, k3 = 0;
  uint32_t dif[7] = {};
  uint32_t counter = 0;

  uint32_t Predict() {
    d3 = d2;
    d2 = prevDelta - d1;
    d1 = prevDelta;
    const uint32_t sum = 8 * prevByte + static_cast<uint32_t>(k1 * d1 + k2 * d2 + k3 * d3);
    return (sum >> 3) & 0xFF;
  }

  // `value` is the sample (its low byte counts), `coded` the stored byte.
  void Update(uint32_t value, uint8_t coded) {
    prevDelta = static_cast<int8_t>(value - prevByte);
    prevByte = value & 0xFF;
    const int32_t d = static_cast<int8_t>(coded) * 8;
    const int32_t candidates[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
    for (int j = 0; j < 7; j++) dif[j] += static_cast<uint32_t>(candidates[j] < 0 ? -candidates[j] : candidates[j]);
    if (counter++ % 32 != 0) return;
    int best = 0;
    for (int j = 1; j < 7; j++) {
      if (dif[j] < dif[best]) best = j;
    }
    for (uint32_t& total : dif) total = 0;
    int32_t* const weights[3] = {&k1, &k2, &k3};
    if (best == 0) return;
    int32_t& k = *weights[(best - 1) / 2];
    if (best % 2 == 1) {
      if (k >= -16) k--;
    } else if (k < 16) {
      k++;
    }
  }
};

// Channel c of interleaved data visits c, c + channels, ... below length;
// channel counts beyond the length visit nothing more.
uint32_t ChannelCount(uint32_t channels, uint32_t length) { return channels < length ? channels : length; }

}  // namespace

StandardFilter StandardFilterType(const uint8_t* code, uint32_t length) {
  const uint32_t crc = Crc32(code, length);
  for (const StandardProgram& program : kStandardPrograms) {
    if (program.length == length && program.crc == crc) return program.type;
  }
  return StandardFilter::None;
}

namespace {

// The index of the first byte in [from, end) that is 0xE8, or 0xE9 with
// `jumps`; `end` when there is none. Opcodes are about one byte in a hundred
// of machine code: sixteen bytes are tested at a time where the processor
// can, so that the search does not cost a branch per byte.
uint32_t FindX86Opcode(const uint8_t* data, uint32_t from, uint32_t end, bool jumps) {
  if (from >= end) return end;
  uint32_t i = from;
#if defined(__SSE2__)
  // With jumps, E8 and E9 are the bytes whose top seven bits are those of E8.
  const __m128i opcode = _mm_set1_epi8(static_cast<char>(0xE8));
  const __m128i mask = _mm_set1_epi8(static_cast<char>(jumps ? 0xFE : 0xFF));
  for (; end - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(chunk, mask), opcode)));
    if (hits) return i + static_cast<uint32_t>(__builtin_ctz(hits));
  }
#endif
  for (; i < end; i++) {
    if (data[i] == 0xE8 || (jumps && data[i] == 0xE9)) return i;
  }
  return end;
}

}  // namespace

// Each opcode's 4-byte operand is converted, and the search goes on after it.
void X86Transform(uint8_t* data, uint32_t length, uint32_t offset, bool jumps, bool encode) {
  if (length <= 4) return;
  const uint32_t end = length - 4;
  for (uint32_t at = FindX86Opcode(data, 0, end, jumps); at < end; at = FindX86Opcode(data, at + 5, end, jumps)) {
    // Positions count from the operand, one byte past the opcode.
    const int64_t p = static_cast<int64_t>(at) + 1 + offset;
    const int32_t a = static_cast<int32_t>(LoadLittle32(data + at + 1));
    StoreLittle32(data + at + 1, static_cast<uint32_t>(encode ? X86Encode(a, p) : X86Decode(a, p)));
  }
}

void ItaniumTransform(uint8_t* data, uint32_t length, uint32_t offset, bool encode) {
  if (length <= 21) return;
  uint32_t bundle = offset / 16;
  for (uint32_t i = 0; i < length - 21; i += 16, bundle++) {
    uint8_t* const p = data + i;
    const int32_t t = static_cast<int32_t>(p[0] & 0x1F) - 16;
    if (t < 0) continue;
    const uint32_t mask = kItaniumMasks[t];
    for (uint32_t k = 0; k < 3; k++) {
      if (!(mask & (1u << k))) continue;
      const uint32_t s = 41 * k + 5;
      if (Field(p, s + 37, 4) != 5) continue;
      const uint32_t field = Field(p, s + 13, 20);
      SetField(p, s + 13, 20, (encode ? field + bundle : field - bundle) & 0xFFFFF);
    }
  }
}

void DeltaDecode(uint8_t* data, uint32_t length, uint32_t channels) {
  uint8_t* const out = data + length;
  uint32_t src = 0;
  for (uint32_t c = 0; c < ChannelCount(channels, length); c++) {
    uint8_t prev = 0;
    for (uint64_t j = c; j < length; j += channels) out[j] = prev = static_cast<uint8_t>(prev - data[src++]);
  }
}

void DeltaEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t channels) {
  uint32_t dst = 0;
  for (uint32_t c = 0; c < ChannelCount(channels, length); c++) {
    uint8_t prev = 0;
    for (uint64_t j = c; j < length; j += channels) {
      out[dst++] = static_cast<uint8_t>(prev - in[j]);
      prev = in[j];
    }
  }
}

void RgbDecode(uint8_t* data, uint32_t length, uint32_t widthReg, uint32_t posR, uint32_t readLimit) {
  uint8_t* const out = data + length;
  const int64_t width = RgbWidth(widthReg);
  uint32_t src = 0;
  for (uint32_t c = 0; c < 3; c++) {
    uint32_t prev = 0;
    for (uint32_t i = c; i < length; i += 3) {
      prev = (RgbPredicted(out, i, width, prev, readLimit) - data[src++]) & 0xFF;
      out[i] = static_cast<uint8_t>(prev);
    }
  }
  for (uint64_t i = posR; i + 2 < length; i += 3) {
    out[i] = static_cast<uint8_t>(out[i] + out[i + 1]);
    out[i + 2] = static_cast<uint8_t>(out[i + 2] + out[i + 1]);
  }
}

// `out` holds 2 × length bytes: the pixels with green taken out of red and
// blue go to its second half, where the predictions read them.
void RgbEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t widthReg, uint32_t posR) {
  uint8_t* const pixels = out + length;
  for (uint32_t i = 0; i < length; i++) pixels[i] = in[i];
  for (uint64_t i = posR; i + 2 < length; i += 3) {
    pixels[i] = static_cast<uint8_t>(pixels[i] - pixels[i + 1]);
    pixels[i + 2] = static_cast<uint8_t>(pixels[i + 2] - pixels[i + 1]);
  }
  const int64_t width = RgbWidth(widthReg);
  uint32_t dst = 0;
  for (uint32_t c = 0; c < 3; c++) {
    uint32_t prev = 0;
    for (uint32_t i = c; i < length; i += 3) {
      out[dst++] = static_cast<uint8_t>(RgbPredicted(pixels, i, width, prev, length) - pixels[i]);
      prev = pixels[i];
    }
  }
}

void AudioDecode(uint8_t* data, uint32_t length, uint32_t channels) {
  uint8_t* const out = data + length;
  uint32_t src = 0;
  for (uint32_t c = 0; c < ChannelCount(channels, length); c++) {
    AudioPredictor predictor;
    for (uint64_t i = c; i < length; i += channels) {
      const uint8_t coded = data[src++];
      const uint32_t value = predictor.Predict() - coded;
      out[i] = static_cast<uint8_t>(value);
      predictor.Update(value, coded);
    }
  }
}

void AudioEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t channels) {
  uint32_t dst = 0;
  for (uint32_t c = 0; c < ChannelCount(channels, length); c++) {
    AudioPredictor predictor;
    for (uint64_t i = c; i < length; i += channels) {
      const uint8_t coded = static_cast<uint8_t>(predictor.Predict() - in[i]);
      out[dst++] = coded;
      predictor.Update(in[i], coded);
    }
  }
}

uint32_t UpperCaseDecode(uint8_t* data, uint32_t length) {
  uint8_t* const out = data + length;
  uint32_t produced = 0;
  // An escape as the block's last byte takes the byte after the block, as a
  // program on the machine would.
  for (uint32_t src = 0; src < length;) {
    uint8_t b = data[src++];
    if (b == 2) {
      b = data[src++];
      if (b != 2) b = static_cast<uint8_t>(b - 32);
    }
    out[produced++] = b;
  }
  return produced;
}

uint32_t UpperCaseEncode(const uint8_t* in, uint8_t* out, uint32_t length) {
  uint32_t produced = 0;
  for (uint32_t i = 0; i < length; i++) {
    const uint8_t b = in[i];
    if (b == 2 || (b >= 'A' && b <= 'Z')) {
      out[produced++] = 2;
      out[produced++] = b == 2 ? 2 : static_cast<uint8_t>(b + 32);
    } else {
      out[produced++] = b;
    }
  }
  return produced;
}

void RunStandardFilter(FilterVm& vm, StandardFilter type) {
  uint8_t* const memory = vm.Memory();
  const uint32_t length = vm.regs[4];
  const uint32_t outputAt = FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress;
  switch (type) {
    case StandardFilter::X86Call:
    case StandardFilter::X86CallJump:
      if (length < kMaxInPlaceBlock) X86Transform(memory, length, vm.regs[6], type == StandardFilter::X86CallJump, false);
      return;
    case StandardFilter::Itanium:
      if (length < kMaxInPlaceBlock) ItaniumTransform(memory, length, vm.regs[6], false);
      return;
    case StandardFilter::Delta:
      vm.Write32(outputAt, length);
      if (length < kMaxCopyBlock) DeltaDecode(memory, length, vm.regs[0]);
      return;
    case StandardFilter::Rgb:
      vm.Write32(outputAt, length);
      if (length < kMaxCopyBlock) RgbDecode(memory, length, vm.regs[0], vm.regs[1], FilterVm::kMemorySize - length);
      return;
    case StandardFilter::Audio:
      vm.Write32(outputAt, length);
      if (length < kMaxCopyBlock) AudioDecode(memory, length, vm.regs[0]);
      return;
    case StandardFilter::UpperCase:
      if (length < kMaxCopyBlock) {
        vm.Write32(FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength, UpperCaseDecode(memory, length));
        vm.Write32(outputAt, length);
      }
      return;
    case StandardFilter::None:
      return;
  }
}

}  // namespace vnk
