// The seven standard filters, each as its pair: the inverse transform that
// extraction runs and the forward transform that the archive writer applies.
// Keeping both in one place means one test can check that each pair undoes
// itself, and the writer can never drift from the reader.
//
// The inverse transforms work on the layout of the filter machine: the block
// at the start of `data`; filters whose output does not replace the block in
// place (delta, RGB, audio, upper case) write it right after the block, so
// `data` holds at least 2 × length + 1 bytes.
#pragma once
#include <cstdint>

namespace vnk {

class FilterVm;

enum class StandardFilter : uint32_t {
  None = 0,
  X86Call = 1,
  X86CallJump = 2,
  Itanium = 3,
  Rgb = 4,
  Audio = 5,
  Delta = 6,
  UpperCase = 7,
};

// The type whose program has this length and CRC-32, or None.
StandardFilter StandardFilterType(const uint8_t* code, uint32_t length);

// Runs a standard filter on the machine: the block at address 0, its length in
// register 4, parameters in registers 0, 1 and 6, output left in the global
// area as a program would leave it.
void RunStandardFilter(FilterVm& vm, StandardFilter type);

// x86 call (E8), and with `jumps` also jump (E9): the 32-bit operand that
// follows, relative in code, is made absolute by the encoder so that calls to
// one function look alike. `offset` is the block's position in the item.
void X86Transform(uint8_t* data, uint32_t length, uint32_t offset, bool jumps, bool encode);

// Itanium branch targets in 16-byte bundles, made absolute the same way;
// `offset` is the block's position in the item.
void ItaniumTransform(uint8_t* data, uint32_t length, uint32_t offset, bool encode);

// Delta of interleaved channels (records of `channels` bytes): the encoder
// stores each channel's differences one channel after the other.
void DeltaDecode(uint8_t* data, uint32_t length, uint32_t channels);
void DeltaEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t channels);

// 24-bit pixels in rows of `rowBytes` (register 0 holds rowBytes + 3):
// colours predicted from left, up and up-left, with green subtracted from red
// and blue starting at `posR`. `readLimit` bounds the reads behind the output.
void RgbDecode(uint8_t* data, uint32_t length, uint32_t widthReg, uint32_t posR, uint32_t readLimit);
void RgbEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t widthReg, uint32_t posR);

// Audio samples of interleaved channels, predicted by an adaptive
// third-order predictor per channel.
void AudioDecode(uint8_t* data, uint32_t length, uint32_t channels);
void AudioEncode(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t channels);

// Capitals stored as escape 2 and the lower-case letter (2 itself as 2, 2).
// Decode returns the length of the output; Encode's `out` holds 2 × length.
uint32_t UpperCaseDecode(uint8_t* data, uint32_t length);
uint32_t UpperCaseEncode(const uint8_t* in, uint8_t* out, uint32_t length);

}  // namespace vnk
