#include "unpack/lz_decoder.h"

#include "format/versions.h"

#include <cstring>

#include "support/memory.h"

namespace vnk {

using namespace lz;

LzDecoder::~LzDecoder() { FreeLarge(window_, kWindowSize); }

bool LzDecoder::StartUp() {
  if (!window_) {
    // A damaged stream can copy from before the first decoded byte; zeroes
    // there keep its output fixed (large blocks come zero-filled).
    window_ = static_cast<uint8_t*>(AllocateLarge(kWindowSize));
  }
  if (!window_ || !input_.Allocate()) return false;
  StartItem(false);
  return true;
}

void LzDecoder::StartItem(bool solid) {
  if (!solid) {
    haveTables_ = false;
    std::memset(recentDists_, 0, sizeof recentDists_);
    prevMatchDist_ = 0;
    prevMatchLen_ = 0;
    std::memset(priorLengths_, 0, sizeof priorLengths_);
    ppmEscape_ = ppm::kDefaultEscape;
    decodePos_ = 0;
    flushedPos_ = 0;
    filters_.ClearFilters();
  }
  input_.Reset();
  outputCount_ = 0;
  inputTop_ = 0;
  readBorder_ = 0;
}

void LzDecoder::Decode(PackedInput& input, UnpackedOutput& output, int unpackVersion, bool solid,
                       int64_t targetSize) {
  if (!IsDecodableVersion(unpackVersion)) return;
  packed_ = &input;
  unpacked_ = &output;
  outputStopped_ = false;
  targetSize_ = targetSize;
  StartItem(solid);
  if (RefillInput() && ((solid && haveTables_) || ReadCodeTables())) DecodeItem();
  packed_ = nullptr;
  unpacked_ = nullptr;
}

void LzDecoder::DecodeItem() {
  for (;;) {
    if (input_.position > readBorder_ && !RefillInput()) break;
    if (NeedsFlush()) {
      FlushWindow();
      // The item's output is complete (what the stream holds beyond it is
      // never written), or the output takes no more.
      if (outputCount_ > targetSize_ || outputStopped_) return;
    }
    if (!(blockKind_ == BlockKind::Ppm ? DecodePpmRun() : DecodeLzRun())) break;
  }
  FlushWindow();
}

bool LzDecoder::RefillInput() {
  // Keeping this many bytes ahead of the position covers one whole LZ step
  // (at most 64 bits) and the 16-bit peek after it.
  constexpr int32_t kStepMargin = 30;
  // Held bytes are moved to the front once the position is past the middle,
  // so a refill always has at least half the buffer to fill.
  constexpr int32_t kMoveFrom = BitReader::kBufferSize / 2;

  const int32_t held = inputTop_ - input_.position;
  if (held < 0) return false;
  int32_t read = 0;
  // Once the rest of the item is in the buffer, decoding goes on over it
  // until the position passes inputTop_, without asking the data path
  // again: a small item would otherwise cost a call on every step after
  // its first few bytes.
  if (packed_->HasPackedData()) {
    if (input_.position > kMoveFrom) {
      if (held > 0) std::memmove(input_.buffer, input_.buffer + input_.position, held);
      input_.position = 0;
      inputTop_ = held;
    }
    // A multiple of 16, so that decryption in place stays inside the buffer.
    const uint32_t room = static_cast<uint32_t>(BitReader::kBufferSize - inputTop_) & ~15u;
    read = packed_->ReadPacked(input_.buffer + inputTop_, room);
    if (read > 0) inputTop_ += read;
  }
  // The margin is there to refill before a step could reach unread bytes;
  // once nothing is left to read, the steps run on up to inputTop_ without
  // coming back here after each one (which, in a small item, would be
  // nearly every step).
  readBorder_ = packed_->HasPackedData() ? inputTop_ - kStepMargin : inputTop_;
  return read != -1;
}

bool LzDecoder::NeedsFlush() const {
  const uint32_t margin = blockKind_ == BlockKind::Ppm ? kPpmFlushMargin : kFlushMargin;
  return decodePos_ - flushedPos_ > kWindowSize - margin;
}

// Writes everything decoded since the last flush. Pending filters whose
// blocks start in that range run in list order, and their output is written
// instead of the block; a block not yet decoded completely holds back the
// output from its start on, until a later flush finds it complete.
void LzDecoder::FlushWindow() {
  uint32_t start = flushedPos_;
  for (uint32_t i = 0; i < filters_.PendingCount(); i++) {
    PendingFilter* const filter = filters_.Pending(i);
    if (!filter) continue;
    if (filter->deferOnce) {
      filter->deferOnce = false;
      continue;
    }
    const uint32_t offset = (filter->rangeStart - start) & kWindowMask;
    if (offset >= decodePos_ - start) continue;
    WriteWindowRange(start & kWindowMask, offset);
    start += offset;
    const uint32_t length = filter->rangeLength;
    if (length > decodePos_ - start) {
      filters_.ClearDeferOnceFrom(i);
      flushedPos_ = start;
      return;
    }
    PlaceFilterBlock(start & kWindowMask, length);
    const FilterOutput output = filters_.RunPendingChain(i, outputCount_);
    // The filter's output replaces the block; it counts whole, but what would
    // pass the item's size is not written. Valid streams never get there;
    // without the limit, damaged records with tiny blocks and large outputs
    // could write far more than the size the archive declares.
    const int64_t room = targetSize_ - outputCount_;
    if (output.size > 0 && room > 0) {
      const uint32_t written = room < output.size ? static_cast<uint32_t>(room) : output.size;
      Write(filters_.Vm().Memory() + output.address, written);
    }
    outputCount_ += output.size;
    start += length;
  }
  WriteWindowRange(start & kWindowMask, decodePos_ - start);
  flushedPos_ = decodePos_;
}

// The block goes to address 0 of the filter machine, in two pieces when it
// runs across the window's end; what lies beyond the machine's memory is cut.
void LzDecoder::PlaceFilterBlock(uint32_t start, uint32_t length) {
  const uint32_t first = length < kWindowSize - start ? length : kWindowSize - start;
  filters_.Vm().PlaceBlock(0, window_ + start, first);
  if (length > first) filters_.Vm().PlaceBlock(first, window_, length - first);
}

void LzDecoder::WriteWindowRange(uint32_t start, uint32_t size) {
  const uint32_t first = size < kWindowSize - start ? size : kWindowSize - start;
  WriteLimited(window_ + start, first);
  if (size > first) WriteLimited(window_, size - first);
}

void LzDecoder::Write(const uint8_t* data, uint32_t size) {
  if (!outputStopped_ && !unpacked_->WriteUnpacked(data, size)) outputStopped_ = true;
}

void LzDecoder::WriteLimited(const uint8_t* data, uint32_t size) {
  if (outputCount_ >= targetSize_ || size == 0) return;
  const int64_t room = targetSize_ - outputCount_;
  Write(data, room < size ? static_cast<uint32_t>(room) : size);
  // The whole size counts, so that the decode loop sees the item complete.
  outputCount_ += size;
}

}  // namespace vnk
