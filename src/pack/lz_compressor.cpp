#include "pack/lz_compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "format/versions.h"

namespace vnk::pack {

using namespace lz;

namespace {

// Deeper searches and a better parser cost time. `good` looks at the 16
// newest positions of a hash and at the long rows beside them, `best`
// descends the trees; both parse for the cheapest path.
constexpr LzLevel kLevels[] = {
    {"fastest", kMethodFastest, 16, 1, 16, LzParser::Greedy, LzFinder::Rows},
    {"fast", kMethodFast, 17, 3, 24, LzParser::Lazy, LzFinder::Rows},
    {"normal", kMethodNormal, 20, 4, 24, LzParser::Lazy, LzFinder::Rows},
    {"good", kMethodGood, 18, 16, 64, LzParser::Optimal, LzFinder::Rows},
    {"best", kMethodBest, 20, 96, 260, LzParser::Optimal, LzFinder::Trees},
};

// Items are taken in pieces of this size.
constexpr uint32_t kPieceSize = 1u << 20;
// The history buffer: the window before what is still to parse (at most a
// search step and the lookahead before the end), and room for a few pieces,
// so that the window is moved down once every few pieces, not every time.
constexpr uint32_t kBufferSize = lz::kWindowSize + 4 * kPieceSize;
// The parser stops this far before the end of the data taken in while more
// of the item follows, so that matches are never cut short by a piece end.
constexpr uint32_t kLookahead = 260;
// Input bytes per chunk: the unit of the block-splitting decision.
constexpr uint32_t kChunkSize = 1u << 16;
// Items are read and their filters planned in segments of this size, a
// multiple of the detection's 64 KiB windows.
constexpr uint32_t kSegmentSize = 4u << 20;
// A block holds at most this many tokens (2 MiB of them), so that data that
// keeps the same statistics does not make one block of unbounded size; a
// new block then costs a header of some 100 bytes.
constexpr size_t kMaxBlockTokens = size_t{1} << 18;
// The positions at the end of a match that overlaps itself that are added
// to the match finder (SkipPositions).
constexpr uint32_t kRunTail = LzTreeFinder::kRunTail;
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

LzCompressor::LzCompressor(const LzLevel& level, const FilterSettings& filters, TaskPool* pool)
    : level_(level),
      filters_(filters),
      pool_(pool),
      split_(pool ? pool->Threads() : 1),
      planner_(filters) {}

// The history and the tables take tens of MiB: a compressor that never
// packs (the writer's own, when its threads pack with theirs) never has them.
void LzCompressor::Allocate() {
  buffer_.resize(kBufferSize);
  if (level_.finder == LzFinder::Trees) {
    trees_ = std::make_unique<LzTreeFinder>(level_.hashBits, level_.depth, level_.niceLength);
    short_ = std::make_unique<LzShortFinder>();
  } else {
    rows_ = std::make_unique<LzMatchFinder>(level_.hashBits, level_.depth, level_.niceLength);
  }
}

void LzCompressor::ResetFinders() {
  verifyUntil_ = 0;
  if (rows_) rows_->Reset();
  if (trees_) trees_->Reset();
  if (short_) short_->Reset();
}

void LzCompressor::ResetStream() {
  // Positions run on: the history before `oldest_` is simply out of reach,
  // which spares clearing the match finder for every item.
  if (end_ > kPositionLimit - kPieceSize) {
    ResetFinders();
    base_ = end_ = 0;
  }
  oldest_ = parsed_ = inserted_ = searched_ = end_;
  prices_ = LzPrices();
  parseState_ = LzCoderState();
  headerState_ = LzHeaderState();
}

bool LzCompressor::PackItem(const uint8_t* data, size_t size, bool continuesSolid, std::vector<uint8_t>& packed) {
  const DataReader read = MemoryReader(data, size);
  MemoryPackedSink sink;
  if (PackItem(EntrySource{size, read}, continuesSolid, sink) != Outcome::Packed) return false;
  packed = std::move(sink.bytes);
  return true;
}

LzCompressor::Outcome LzCompressor::PackItem(const EntrySource& source, bool continuesSolid, PackedSink& sink) {
  if (buffer_.empty()) Allocate();
  if (!continuesSolid || end_ > kPositionLimit - kPieceSize) ResetStream();
  // The decoder's filter table runs on through a solid stream, even where
  // the compressor starts its history afresh.
  if (!continuesSolid) records_.Reset();
  const Snapshot before{parseState_, headerState_, records_, prices_, end_, oldest_};
  planner_.StartItem(source.size);
  blocks_.clear();
  nextBlock_ = 0;
  out_ = LzBitWriter();
  unflushed_ = 0;  // the decoder writes its whole window at the end of every item
  chunk_.clear();
  block_.clear();
  blockFrequencies_ = LzFrequencies();
  chunkState_ = blockState_ = parseState_;
  chunkStart_ = end_;
  itemStart_ = end_;
  rebased_ = false;
  takenIn_ = 0;

  // From here on the item is what the decoder's window will hold; only the
  // comparisons are with the item's own size (escaped capitals make the
  // window's bytes more than the item's).
  bool gaveUp = false;
  bool failed = false;
  for (uint64_t done = 0; done < source.size && !gaveUp && !failed;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kSegmentSize, source.size - done));
    segment_.resize(count);
    if (!source.read(done, segment_.data(), count)) {
      failed = true;
      break;
    }
    const std::vector<FilterBlock> plan = planner_.Plan(segment_.data(), done, count);
    FilteredItem filtered;
    if (!plan.empty()) {
      filtered = FilterItem(segment_.data(), count, plan, done);
      QueueFilterBlocks(filtered);
    }
    done += count;
    const std::vector<uint8_t>& bytes = plan.empty() ? segment_ : filtered.bytes;
    failed = !TakeIn(bytes.data(), bytes.size(), done < source.size, source.size, sink, gaveUp);
  }
  if (!gaveUp && !failed) {
    FinishChunk();
    WriteBlockOut(BlockEnd::ItemEnd);
    const std::vector<uint8_t> last = out_.Finish();
    if (out_.BitCount() / 8 < source.size) {
      if (sink.Write(last.data(), last.size())) return Outcome::Packed;
      failed = true;
    }
  }

  // Not smaller: forget the item as if it had never been seen. The history
  // before it survives unless the item pushed it out of the buffer.
  parseState_ = before.parseState;
  headerState_ = before.headerState;
  records_ = before.records;
  prices_ = before.prices;
  if (rebased_) {
    // Positions were moved down: nothing of the history before survives.
    ResetFinders();
    base_ = end_ = 0;
    oldest_ = parsed_ = inserted_ = searched_ = 0;
  } else {
    // The trees hold positions of the item that will be taken again by
    // other bytes, until they leave the window.
    verifyUntil_ = std::max(verifyUntil_, end_ + kWindowSize);
    end_ = parsed_ = inserted_ = searched_ = before.end;
    oldest_ = std::max(before.oldest, base_);
    if (oldest_ > end_) base_ = oldest_ = end_;
  }
  return failed ? Outcome::Failed : Outcome::NotSmaller;
}

void LzCompressor::QueueFilterBlocks(const FilteredItem& filtered) {
  // Only the last block whose record went out still matters (HeldBack).
  if (nextBlock_ > 1) {
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(nextBlock_ - 1));
    nextBlock_ = 1;
  }
  for (const FilteredBlock& block : filtered.blocks) {
    blocks_.push_back({end_ + static_cast<uint32_t>(block.start), block.use});
  }
}

bool LzCompressor::TakeIn(const uint8_t* data, size_t size, bool more, uint64_t originalSize, PackedSink& sink,
                          bool& gaveUp) {
  for (size_t fed = 0; fed < size && !gaveUp;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(kPieceSize, size - fed));
    Rebase(piece);
    Append(data + fed, piece);
    fed += piece;
    takenIn_ += piece;
    const bool followed = more || fed < size;
    const uint32_t until = followed ? end_ - kLookahead : end_;
    if (trees_) {
      SearchAndParse(until, !followed);
    } else if (level_.parser == LzParser::Optimal) {
      ParseOptimal(until);
    } else {
      ParseGreedy(until);
    }
    if (!sink.Write(out_.Bytes().data(), out_.Bytes().size())) return false;
    out_.TakeBytes();
    gaveUp = followed && (out_.BitCount() / 8 >= originalSize ||
                          LooksIncompressible(static_cast<uint64_t>(static_cast<int64_t>(chunkStart_) - itemStart_)));
  }
  return true;
}

void LzCompressor::Rebase(uint32_t incoming) {
  if (end_ + incoming <= kPositionLimit) return;
  // The buffer's start becomes position 0. The match finder forgets the
  // history (its entries hold the old positions), so matches start afresh
  // for a moment; the coder's state, which the decoder mirrors, goes on.
  const uint32_t delta = base_;
  auto down = [delta](uint32_t& position) { position = position > delta ? position - delta : 0; };
  ResetFinders();
  base_ = 0;
  down(oldest_);
  down(end_);
  down(parsed_);
  down(inserted_);
  down(searched_);
  ready_.Rebase(delta);
  down(chunkStart_);
  for (PendingBlock& block : blocks_) down(block.start);
  itemStart_ -= delta;
  rebased_ = true;
}

bool LzCompressor::LooksIncompressible(uint64_t counted) const {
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
    // Keep the window before what is still to parse, drop what is older.
    const uint32_t keepFrom = std::min(parsed_, end_);
    const uint32_t newBase = keepFrom - std::min<uint32_t>(keepFrom - base_, kWindowSize);
    std::memmove(buffer_.data(), buffer_.data() + (newBase - base_), end_ - newBase);
    base_ = newBase;
    oldest_ = std::max(oldest_, base_);
  }
  std::memcpy(buffer_.data() + (end_ - base_), data, size);
  end_ += static_cast<uint32_t>(size);
}

uint32_t LzCompressor::Available(uint32_t pos) const { return std::min<uint32_t>(end_ - pos, MaxLongLength(kLongDistance2)); }

void LzCompressor::SkipPositions(uint32_t from, uint32_t to, uint32_t distance) {
  // Inside a match that overlaps itself (a run of one byte, or of a short
  // pattern), each position repeats the one `distance` before it, which the
  // finder holds already, up to the end of the run: only the last few,
  // whose bytes run past that end differently, are worth adding. A long run
  // then costs a few insertions a match instead of one a byte.
  if (distance <= to - from && to - from > kRunTail) from = to - kRunTail;
  for (uint32_t p = std::max(from, inserted_); p < to; p++) {
    if (rows_) {
      rows_->Insert(History(), p, end_ - p);
    } else if (end_ - p >= 4) {
      short_->Insert(History(), p);
    }
  }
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
    if (EntropyBits(joined) <= apart && block_.size() + chunk_.size() <= kMaxBlockTokens) {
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
