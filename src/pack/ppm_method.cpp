#include "pack/ppm_method.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "format/lz_format.h"
#include "format/ppm_format.h"
#include "unpack/ppm_decoder.h"

namespace vnk::pack {

namespace {

// The unpack version and method byte of PPM entries.
constexpr uint8_t kPpmUnpackVersion = kVersionAes;
constexpr uint8_t kPpmMethod = kMethodBest;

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

// The entry is read and coded in pieces of this size.
constexpr size_t kPieceSize = size_t{1} << 20;
// While more of the entry follows, coding stops this far before the end of
// the bytes taken in: a run, a match and the hash of its last byte fit.
constexpr size_t kLookahead = kMatchMax + kRunMax + kHashBytes;

bool LeastFrequentByte(const EntrySource& source, uint8_t& escape) {
  uint64_t counts[256] = {};
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(source.size, kPieceSize)));
  for (uint64_t done = 0; done < source.size;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(source.size - done, piece.size()));
    if (!source.read(done, piece.data(), count)) return false;
    for (size_t i = 0; i < count; i++) counts[piece[i]]++;
    done += count;
  }
  uint32_t best = ppm::kDefaultEscape;
  for (uint32_t b = 0; b < 256; b++) {
    if (counts[b] < counts[best]) best = b;
  }
  escape = static_cast<uint8_t>(best);
  return true;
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

bool PpmMethod::Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) {
  form = PackedForm();
  // An empty entry is stored without touching the model: the decoder's model
  // and window then go on unchanged to the next entry.
  // One that starts an archive or a non-solid entry still ends the model
  // before it: the next entry must not go on with a model the decoder never
  // saw (the previous archive's, when the writer is used for another).
  if (source.size == 0) {
    if (!continuesSolid) haveModel_ = false;
    return true;
  }
  uint8_t escape = 0;
  if (!LeastFrequentByte(source, escape)) return false;
  // Without a model the decoder has (the first entry, or one after a stored
  // entry) the entry starts a new one and reaches back into nothing.
  const bool goOn = continuesSolid && haveModel_;
  if (lastSeen_.empty()) lastSeen_.assign(size_t{1} << kHashBits, UINT64_MAX);
  if (!goOn) {
    historyBase_ += history_.size();
    history_.clear();
  }
  // Each item ends with a whole flush.
  unflushed_ = 0;

  out_.clear();
  handedOut_ = 0;
  encoder_.StartBlock(goOn ? 0 : settings_.order, settings_.memoryMiB, escape);
  const uint64_t room = goOn ? source.size + kModelKeepingGrowth : source.size - 1;
  const Coding coding = CodeItem(source, escape, room, sink);
  if (coding != Coding::Done) {
    // The range coder starts the next block afresh, whatever this one left.
    encoder_.FinishBlock();
    out_.clear();
    haveModel_ = false;
    return coding == Coding::TooLarge;
  }
  haveModel_ = true;
  form.unpackVersion = kPpmUnpackVersion;
  form.method = kPpmMethod;
  return true;
}

PpmMethod::Coding PpmMethod::CodeItem(const EntrySource& source, uint8_t escape, uint64_t room, PackedSink& sink) {
  coded_ = history_.size();
  bool coded = true;
  for (uint64_t done = 0; done < source.size;) {
    // Keep the history within the window, in large steps.
    if (history_.size() > 2 * lz::kWindowSize) {
      const size_t drop = history_.size() - lz::kWindowSize;
      history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
      historyBase_ += drop;
      coded_ -= drop;
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(source.size - done, kPieceSize));
    const size_t start = history_.size();
    history_.resize(start + count);
    if (!source.read(done, history_.data() + start, count)) return Coding::Failed;
    done += count;
    CodeUntil(done < source.size ? history_.size() - std::min(kLookahead, history_.size()) : history_.size(), escape,
              coded);
    if (!coded) return Coding::TooLarge;
    const Coding handed = HandOut(room, sink);
    if (handed != Coding::Done) return handed;
  }
  if (!CodeCommand(escape, {kItemEnd})) return Coding::TooLarge;
  encoder_.FinishBlock();
  return HandOut(room, sink);
}

PpmMethod::Coding PpmMethod::HandOut(uint64_t room, PackedSink& sink) {
  handedOut_ += out_.size();
  if (handedOut_ > room) return Coding::TooLarge;
  if (!sink.Write(out_.data(), out_.size())) return Coding::Failed;
  out_.clear();
  return Coding::Done;
}

// Codes the history from coded_ up to `end` (or a little beyond, where a
// command reaches further).
void PpmMethod::CodeUntil(size_t end, uint8_t escape, bool& coded) {
  size_t pos = coded_;
  while (pos < end && coded) {
    // A decoder written to the plain rule flushes before this step when
    // fewer than its margin of bytes are free.
    if (lz::kWindowSize - unflushed_ < kDecoderFlushMargin) unflushed_ = 0;
    const uint32_t room = lz::kWindowSize - 1 - unflushed_;
    uint32_t distance = 0;
    uint32_t length = RunAt(pos);
    if (length >= kPayingRun) {
      length = std::min({length, kRunMax, room});
      coded = CodeCommand(escape, {kRun, static_cast<uint8_t>(length - kRunMinLength)});
    } else if ((length = MatchAt(pos, distance)) >= kPayingMatch) {
      length = std::min({length, kMatchMax, room});
      const uint32_t d = distance - kMatchMinDistance;
      coded = CodeCommand(escape, {kMatch, static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 8),
                                   static_cast<uint8_t>(d), static_cast<uint8_t>(length - kMatchMinLength)});
    } else {
      length = 1;
      const uint8_t byte = history_[pos];
      coded = encoder_.EncodeByte(byte) && (byte != escape || encoder_.EncodeByte(kLiteralEscape));
    }
    for (uint32_t i = 0; i < length; i++) Remember(pos + i);
    pos += length;
    unflushed_ += length;
  }
  coded_ = pos;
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
