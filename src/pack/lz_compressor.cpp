#include "pack/lz_compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vnk::pack {

using namespace lz;

namespace {

// Deeper searches and a better parser cost time: each level doubles roughly
// the work of the one before it.
constexpr LzLevel kLevels[] = {
    {"fastest", 0x31, 16, 1, 16, LzParser::Greedy},
    {"fast", 0x32, 17, 3, 24, LzParser::Lazy},
    {"normal", 0x33, 20, 4, 24, LzParser::Lazy},
    {"good", 0x34, 19, 24, 128, LzParser::Optimal},
    {"best", 0x35, 20, 96, 260, LzParser::Optimal},
};

// Items are taken in pieces of this size; the buffer holds the window
// before the current piece.
constexpr uint32_t kPieceSize = 1u << 20;
// The parser stops this far before the end of the data taken in while more
// of the item follows, so that matches are never cut short by a piece end.
constexpr uint32_t kLookahead = 260;
// Input bytes per chunk: the unit of the block-splitting decision.
constexpr uint32_t kChunkSize = 1u << 16;
// History positions are 32-bit; well before they run out the compressor
// starts afresh (and finds no older matches for a moment).
constexpr uint32_t kPositionLimit = 0x7F000000;

// Bits the symbols of `f` take under codes made for `f`.
double EntropyBits(const LzFrequencies& f) {
  constexpr uint32_t kRanges[5] = {0, kMainSymbols, kMainSymbols + kDistSymbols,
                                   kMainSymbols + kDistSymbols + kLowDistSymbols, kTableLengths};
  double bits = 0;
  for (int t = 0; t < 4; t++) {
    double total = 0;
    for (uint32_t s = kRanges[t]; s < kRanges[t + 1]; s++) total += f.count[s];
    for (uint32_t s = kRanges[t]; s < kRanges[t + 1]; s++) {
      if (f.count[s]) bits += f.count[s] * std::log2(total / f.count[s]);
    }
  }
  return bits;
}

// What a block header roughly costs: a few bits per symbol in use.
double HeaderBits(const LzFrequencies& f) {
  uint32_t used = 0;
  for (uint32_t s = 0; s < kTableLengths; s++) used += f.count[s] != 0;
  return 100 + 4.0 * used;
}

LzFrequencies Sum(const LzFrequencies& a, const LzFrequencies& b) {
  LzFrequencies sum;
  for (uint32_t s = 0; s < kTableLengths; s++) sum.count[s] = a.count[s] + b.count[s];
  return sum;
}

}  // namespace

const LzLevel* FindLzLevel(const char* name) {
  for (const LzLevel& level : kLevels) {
    if (!std::strcmp(level.name, name)) return &level;
  }
  return nullptr;
}

// What a stored fallback in a solid archive must put back: the decoder never
// sees a stored item, so the next item continues from the state before it.
struct LzCompressor::Snapshot {
  LzCoderState parseState;
  LzHeaderState headerState;
  FilterRecordWriter records;
  LzPrices prices;
  uint32_t end;
  uint32_t oldest;
};

LzCompressor::LzCompressor(const LzLevel& level, const FilterSettings& filters)
    : level_(level),
      filters_(filters),
      finder_(level.hashBits, level.depth, level.niceLength),
      buffer_(kWindowSize + kPieceSize) {}

void LzCompressor::ResetStream() {
  // Positions run on: the history before `oldest_` is simply out of reach,
  // which spares clearing the match finder for every item.
  if (end_ > kPositionLimit - kPieceSize) {
    finder_.Reset();
    base_ = end_ = 0;
  }
  oldest_ = parsed_ = inserted_ = end_;
  prices_ = LzPrices();
  parseState_ = LzCoderState();
  headerState_ = LzHeaderState();
}

void LzCompressor::PlanFilters(const uint8_t* data, size_t size, FilteredItem& filtered) {
  blocks_.clear();
  nextBlock_ = 0;
  const std::vector<FilterBlock> plan = PlanFilterBlocks(filters_, data, size);
  if (plan.empty()) return;
  filtered = FilterItem(data, size, plan);
  for (const FilteredBlock& block : filtered.blocks) {
    blocks_.push_back({end_ + static_cast<uint32_t>(block.start), block.use});
  }
}

bool LzCompressor::PackItem(const uint8_t* data, size_t size, bool continuesSolid, std::vector<uint8_t>& packed) {
  const size_t originalSize = size;
  if (!continuesSolid || end_ > kPositionLimit - kPieceSize) ResetStream();
  // The decoder's filter table runs on through a solid stream, even where
  // the compressor starts its history afresh.
  if (!continuesSolid) records_.Reset();
  const Snapshot before{parseState_, headerState_, records_, prices_, end_, oldest_};
  // From here on the item is what the decoder's window will hold; only the
  // final comparison is with the item's own size (escaped capitals make the
  // window's bytes more than the item's).
  FilteredItem filtered;
  PlanFilters(data, size, filtered);
  if (!blocks_.empty()) {
    data = filtered.bytes.data();
    size = filtered.bytes.size();
  }
  out_ = LzBitWriter();
  unflushed_ = 0;  // the decoder writes its whole window at the end of every item
  chunk_.clear();
  block_.clear();
  blockFrequencies_ = LzFrequencies();
  chunkState_ = blockState_ = parseState_;
  chunkStart_ = end_;

  bool gaveUp = false;
  takenIn_ = 0;
  const uint32_t itemStart = end_;
  for (size_t done = 0; done < size && !gaveUp;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(kPieceSize, size - done));
    Append(data + done, piece);
    done += piece;
    takenIn_ = done;
    Parse(done < size ? end_ - kLookahead : end_);
    gaveUp = done < size && LooksIncompressible(chunkStart_ - itemStart);
  }
  if (!gaveUp) {
    FinishChunk();
    WriteBlockOut(BlockEnd::ItemEnd);
    packed = out_.Finish();
    if (packed.size() < originalSize) return true;
  }

  // Not smaller: forget the item as if it had never been seen. The history
  // before it survives unless the item pushed it out of the buffer.
  parseState_ = before.parseState;
  headerState_ = before.headerState;
  records_ = before.records;
  prices_ = before.prices;
  end_ = parsed_ = inserted_ = before.end;
  oldest_ = std::max(before.oldest, base_);
  if (oldest_ > end_) base_ = oldest_ = end_;
  return false;
}

bool LzCompressor::LooksIncompressible(uint32_t counted) const {
  // Random or packed data costs a full parse for nothing: after the first
  // piece, an item whose stream is on course to save less than 2% is given
  // up and stored. The estimate covers the `counted` bytes whose tokens are
  // in finished chunks (the chunk still open and the lookahead would weigh
  // 6% of a piece, more than the margin), and leaves out the extra bits of
  // matches and the headers, so it only errs towards going on.
  const double bits = out_.BitCount() + EntropyBits(blockFrequencies_);
  return counted > 0 && bits / 8 > 0.98 * counted;
}

void LzCompressor::Append(const uint8_t* data, size_t size) {
  if (end_ - base_ + size > buffer_.size()) {
    // Keep the window before the new data, drop what is older.
    const uint32_t newBase = end_ - std::min<uint32_t>(end_ - base_, kWindowSize);
    std::memmove(buffer_.data(), buffer_.data() + (newBase - base_), end_ - newBase);
    base_ = newBase;
    oldest_ = std::max(oldest_, base_);
  }
  std::memcpy(buffer_.data() + (end_ - base_), data, size);
  end_ += static_cast<uint32_t>(size);
}

uint32_t LzCompressor::Available(uint32_t pos) const { return std::min<uint32_t>(end_ - pos, MaxLongLength(kLongDistance2)); }

void LzCompressor::Parse(uint32_t until) {
  if (level_.parser == LzParser::Optimal) {
    ParseOptimal(until);
  } else {
    ParseGreedy(until);
  }
}

void LzCompressor::SkipPositions(uint32_t from, uint32_t to) {
  for (uint32_t p = std::max(from, inserted_); p < to; p++) finder_.Insert(History(), p, end_ - p);
  inserted_ = std::max(inserted_, to);
}

LzMatch LzCompressor::BestRep(uint32_t pos, uint32_t& index) const {
  LzMatch best{0, 0};
  const uint8_t* p = History() + pos;
  const uint32_t limit = std::min<uint32_t>(Available(pos), kMaxRepLength);
  for (uint32_t k = 0; k < 4; k++) {
    const uint32_t distance = parseState_.recentDists[k];
    if (distance == 0 || distance > pos - oldest_) continue;
    const uint32_t length = MatchLength(p, p - distance, limit);
    if (length > best.length) {
      best = {length, distance};
      index = k;
    }
  }
  return best;
}

void LzCompressor::PushMatch(uint32_t pos, LzMatch match, int repIndex) {
  if (repIndex >= 0) {
    PushToken(pos, {TokenKind::Rep, static_cast<uint16_t>(match.length), static_cast<uint32_t>(repIndex)});
  } else if (match.length == kShortLength) {
    PushToken(pos, {TokenKind::Short, static_cast<uint16_t>(match.length), match.distance});
  } else {
    PushToken(pos, {TokenKind::Long, static_cast<uint16_t>(match.length), match.distance});
  }
}

// A block's record goes out before the token that reaches the block's start:
// the start then lies less than 260 bytes ahead, never beyond the unwritten
// part of the window, which the decoder would take for a wrapped block.
void LzCompressor::PushFilterRecords(uint32_t pos, uint32_t length) {
  while (nextBlock_ < blocks_.size() && blocks_[nextBlock_].start < pos + std::max<uint32_t>(length, 1)) {
    const PendingBlock& block = blocks_[nextBlock_++];
    chunk_.push_back({TokenKind::Filter, 0, 0});
    for (uint8_t byte : records_.Record(block.use, block.start - pos)) {
      chunk_.push_back({TokenKind::RecordByte, 0, byte});
    }
  }
}

// What the decoder keeps unwritten after a flush at `pos`: a filtered block
// that is not complete yet holds back everything from its start.
uint32_t LzCompressor::HeldBack(uint32_t pos) const {
  if (nextBlock_ == 0) return 0;
  const PendingBlock& last = blocks_[nextBlock_ - 1];
  return last.start < pos && pos - last.start < last.use.blockLength ? pos - last.start : 0;
}

void LzCompressor::PushToken(uint32_t pos, LzToken token) {
  PushFilterRecords(pos, token.length);
  // The decoder flushes before a step when fewer than 260 bytes of its
  // window are free. Only a 260-byte match right at that border can fill it
  // completely; it goes out one byte shorter, and the byte as a literal.
  if (unflushed_ > kWindowSize - kFlushMargin) unflushed_ = HeldBack(pos);
  if (token.length == kFlushMargin && unflushed_ == kWindowSize - kFlushMargin) {
    token.length--;
    PushToken(pos, token);
    PushToken(pos + token.length, {TokenKind::Literal, 1, History()[pos + token.length]});
    return;
  }
  unflushed_ += token.length;
  parseState_.Apply(token);
  chunk_.push_back(token);
  if (pos + token.length - chunkStart_ >= kChunkSize) {
    FinishChunk();
    chunkStart_ = pos + token.length;
  }
}

void LzCompressor::FinishChunk() {
  if (chunk_.empty()) return;
  const LzFrequencies chunkFrequencies = CountSymbols(chunk_.data(), chunk_.size(), chunkState_);
  if (!block_.empty()) {
    const LzFrequencies joined = Sum(blockFrequencies_, chunkFrequencies);
    const double apart = EntropyBits(blockFrequencies_) + EntropyBits(chunkFrequencies) + HeaderBits(chunkFrequencies);
    if (EntropyBits(joined) <= apart) {
      block_.insert(block_.end(), chunk_.begin(), chunk_.end());
      blockFrequencies_ = joined;
    } else {
      WriteBlockOut(BlockEnd::NextBlock);
    }
  }
  if (block_.empty()) {
    block_.swap(chunk_);
    blockFrequencies_ = chunkFrequencies;
    blockState_ = chunkState_;
  }
  chunk_.clear();
  chunkState_ = parseState_;
  prices_.Update(blockFrequencies_);
}

void LzCompressor::WriteBlockOut(BlockEnd end) {
  if (block_.empty() && end == BlockEnd::NextBlock) return;
  LzCoderState state = blockState_;
  WriteBlock(out_, block_.data(), block_.size(), end, state, headerState_);
  block_.clear();
}

}  // namespace vnk::pack
