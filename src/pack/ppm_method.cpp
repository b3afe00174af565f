#include "pack/ppm_method.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "unpack/lz_format.h"
#include "unpack/ppm_commands.h"
#include "unpack/ppm_decoder.h"

namespace vnk::pack {

namespace {

// The unpack version and method byte of PPM entries.
constexpr uint8_t kPpmUnpackVersion = 29;
constexpr uint8_t kPpmMethod = 0x35;

using namespace ppm;

// The longest match and run one command gives.
constexpr uint32_t kMatchMax = kMatchMinLength + 255;
constexpr uint32_t kRunMax = kRunMinLength + 255;
constexpr uint32_t kMaxDistance = lz::kWindowSize - kMatchMax;

// A command costs six symbols, the escape among them rare, so some 50 bits; a
// repeat the model knows costs well under a bit a byte. Shorter repeats are
// left to the model.
constexpr uint32_t kPayingMatch = 128;

// A solid entry that the going model codes to at most this many bytes more
// than its size keeps the model: storing it would make the next entry start
// a new one, which costs the decoder a restart and the archive the model's
// knowledge, far more than these bytes (small files often code larger).
constexpr size_t kModelKeepingGrowth = 16;
constexpr uint32_t kPayingRun = 64;

// Match candidates are found by a hash of this many bytes.
constexpr uint32_t kHashBytes = 8;
constexpr uint32_t kHashBits = 20;

// A decoder written to the plain rule flushes when fewer than this many bytes
// of its window are free, before each step.
constexpr uint32_t kDecoderFlushMargin = lz::kFlushMargin;

uint32_t HashAt(const uint8_t* p) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < kHashBytes; i++) v = (v << 8) | p[i];
  return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
}

uint8_t LeastFrequentByte(const uint8_t* data, size_t size) {
  size_t counts[256] = {};
  for (size_t i = 0; i < size; i++) counts[data[i]]++;
  uint32_t best = ppm::kDefaultEscape;
  for (uint32_t b = 0; b < 256; b++) {
    if (counts[b] < counts[best]) best = b;
  }
  return static_cast<uint8_t>(best);
}

bool ParseNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 4) return false;
  value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  return value >= low && value <= high;
}

}  // namespace

bool ParsePpmSettings(const std::string& text, PpmSettings& settings) {
  if (text == "ppm") return true;
  if (text.compare(0, 4, "ppm=") != 0) return false;
  const std::string rest = text.substr(4);
  const size_t colon = rest.find(':');
  if (!ParseNumber(rest.substr(0, colon), 2, PpmModel::kMaxOrder, settings.order)) return false;
  return colon == std::string::npos || ParseNumber(rest.substr(colon + 1), 1, 256, settings.memoryMiB);
}

PackedData PpmMethod::Pack(const uint8_t* data, size_t size, bool continuesSolid) {
  // An empty entry is stored without touching the model: the decoder's model
  // and window then go on unchanged to the next entry.
  // One that starts an archive or a non-solid entry still ends the model
  // before it: the next entry must not go on with a model the decoder never
  // saw (the previous archive's, when the writer is used for another).
  if (size == 0) {
    if (!continuesSolid) haveModel_ = false;
    return StoredMethod().Pack(data, size, continuesSolid);
  }
  // Without a model the decoder has (the first entry, or one after a stored
  // entry) the entry starts a new one and reaches back into nothing.
  const bool goOn = continuesSolid && haveModel_;
  if (lastSeen_.empty()) lastSeen_.assign(size_t{1} << kHashBits, UINT64_MAX);
  if (!goOn) {
    historyBase_ += history_.size();
    history_.clear();
  }
  // Keep the history within the window, in large steps.
  if (history_.size() > 2 * lz::kWindowSize) {
    const size_t drop = history_.size() - lz::kWindowSize;
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
    historyBase_ += drop;
  }
  // Each item ends with a whole flush.
  unflushed_ = 0;

  out_.clear();
  const uint8_t escape = LeastFrequentByte(data, size);
  encoder_.StartBlock(goOn ? 0 : settings_.order, settings_.memoryMiB, escape);
  const bool coded = CodeItem(data, size, escape) && CodeCommand(escape, {kItemEnd});
  encoder_.FinishBlock();

  PackedData packed;
  const size_t room = goOn ? size + kModelKeepingGrowth : size - 1;
  if (!coded || out_.size() > room) {
    haveModel_ = false;
    return StoredMethod().Pack(data, size, continuesSolid);
  }
  haveModel_ = true;
  packed.bytes = out_;
  packed.unpackVersion = kPpmUnpackVersion;
  packed.method = kPpmMethod;
  return packed;
}

bool PpmMethod::CodeItem(const uint8_t* data, size_t size, uint8_t escape) {
  const size_t start = history_.size();
  history_.insert(history_.end(), data, data + size);
  for (size_t pos = start; pos < history_.size();) {
    // A decoder written to the plain rule flushes before this step when
    // fewer than its margin of bytes are free.
    if (lz::kWindowSize - unflushed_ < kDecoderFlushMargin) unflushed_ = 0;
    const uint32_t room = lz::kWindowSize - 1 - unflushed_;
    uint32_t distance = 0;
    uint32_t length = RunAt(pos);
    if (length >= kPayingRun) {
      length = std::min({length, kRunMax, room});
      if (!CodeCommand(escape, {kRun, static_cast<uint8_t>(length - kRunMinLength)})) return false;
    } else if ((length = MatchAt(pos, distance)) >= kPayingMatch) {
      length = std::min({length, kMatchMax, room});
      const uint32_t d = distance - kMatchMinDistance;
      if (!CodeCommand(escape, {kMatch, static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 8),
                                static_cast<uint8_t>(d), static_cast<uint8_t>(length - kMatchMinLength)})) {
        return false;
      }
    } else {
      length = 1;
      const uint8_t byte = history_[pos];
      if (!encoder_.EncodeByte(byte)) return false;
      if (byte == escape && !encoder_.EncodeByte(kLiteralEscape)) return false;
    }
    for (uint32_t i = 0; i < length; i++) Remember(pos + i);
    pos += length;
    unflushed_ += length;
  }
  return true;
}

bool PpmMethod::CodeCommand(uint8_t escape, std::initializer_list<uint8_t> symbols) {
  if (!encoder_.EncodeByte(escape)) return false;
  for (uint8_t symbol : symbols) {
    if (!encoder_.EncodeByte(symbol)) return false;
  }
  return true;
}

// The bytes from `position` on that repeat the byte before it.
uint32_t PpmMethod::RunAt(size_t position) const {
  if (position == 0) return 0;
  const uint8_t byte = history_[position - 1];
  uint32_t length = 0;
  while (position + length < history_.size() && history_[position + length] == byte && length < kRunMax) length++;
  return length;
}

// The longest repeat at `position` of the last place with the same hash.
uint32_t PpmMethod::MatchAt(size_t position, uint32_t& distance) const {
  if (position + kHashBytes > history_.size()) return 0;
  const uint64_t seen = lastSeen_[HashAt(&history_[position])];
  // Only positions of this run's history, from 2 to the window's size back.
  if (seen == UINT64_MAX || seen < historyBase_) return 0;
  const size_t earlier = static_cast<size_t>(seen - historyBase_);
  if (position - earlier > kMaxDistance || position - earlier < 2) return 0;
  distance = static_cast<uint32_t>(position - earlier);
  uint32_t length = 0;
  while (position + length < history_.size() && history_[earlier + length] == history_[position + length] &&
         length < kMatchMax) {
    length++;
  }
  return length;
}

void PpmMethod::Remember(size_t position) {
  if (position + kHashBytes <= history_.size()) lastSeen_[HashAt(&history_[position])] = historyBase_ + position;
}

}  // namespace vnk::pack
