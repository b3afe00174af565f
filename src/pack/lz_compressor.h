// The LZ compressor: turns items into the stream the decoder reads, with a
// 4 MiB window that, in solid archives, runs on from one item to the next.
//
// An item is read in segments of 4 MiB and taken in pieces of at most 1 MiB
// into a history buffer that keeps the 4 MiB before them; the stream goes
// out as it is made. Memory does not grow with the item. A parser walks the
// history and emits tokens: greedy or lazy matching for the quick levels, a
// price-driven shortest-path parse for the strong ones.
//
// The strong levels search their match trees a step ahead of the parser:
// while the parser works through one range of positions, the trees take in
// the next, split by hash into parts that the pool's threads search side by
// side. What the trees find depends on the bytes alone, so the stream is
// the same whatever the number of threads. Tokens are gathered in chunks; each chunk either
// joins the current block or, when its statistics differ enough that new
// tables pay for their header, starts a new one. A block's codes come from its
// own statistics, and its header codes the lengths relative to the previous
// block's when that is shorter.
//
// With filters, each segment is first turned into what the decoder's window
// will hold: each filtered block replaced by its forward transform. That is what
// the parsers see and what matches refer to. The record of a block goes out
// just before the token that reaches the block's start, so the block starts
// less than 260 bytes after the decoder's position when it reads the record.
//
// The compressor mirrors the decoder's state (recent distances, last match,
// previous lengths) so that every token codes as the parser priced it, and it
// keeps a match of 260 bytes from filling the decoder's window exactly: a
// decoder built on the plain flush rule would lose the window then.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/filter_planner.h"
#include "pack/filter_record_writer.h"
#include "pack/filter_settings.h"
#include "pack/lz_bit_writer.h"
#include "pack/lz_block_coder.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_prices.h"
#include "pack/lz_search_split.h"
#include "pack/lz_tokens.h"
#include "pack/lz_tree_finder.h"
#include "pack/packing_method.h"
#include "pack/task_pool.h"

namespace vnk::pack {

enum class LzParser { Greedy, Lazy, Optimal };
// Rows of the newest positions of a hash (LzMatchFinder), or binary trees
// (LzTreeFinder).
enum class LzFinder { Rows, Trees };

struct LzLevel {
  const char* name;
  uint8_t method;       // 0x31 to 0x35
  uint32_t hashBits;
  uint32_t depth;       // match candidates per position (rows), nodes a descent visits (trees)
  uint32_t niceLength;  // a match this long is taken at once
  LzParser parser;
  LzFinder finder;
};

// The five levels, fastest first; null for an unknown name.
const LzLevel* FindLzLevel(const char* name);

class LzCompressor {
 public:
  // `pool`, when given, searches the strong levels' trees on its threads;
  // it must outlive the compressor.
  explicit LzCompressor(const LzLevel& level, const FilterSettings& filters = FilterSettings(),
                        TaskPool* pool = nullptr);

  enum class Outcome { Packed, NotSmaller, Failed };
  // Packs one item read from `source` into `sink`; `continuesSolid`: the
  // decoder will decode it on from the state the previous packed item left.
  // NotSmaller, with the compressor's state as it was before the call, when
  // the stream would not be smaller than the data: the caller drops what
  // went to `sink` and stores the item, and the decoder never sees it.
  // Failed, with the state as after NotSmaller, when the source or the sink
  // failed.
  Outcome PackItem(const EntrySource& source, bool continuesSolid, PackedSink& sink);
  // The same in memory: false when the item is not smaller.
  bool PackItem(const uint8_t* data, size_t size, bool continuesSolid, std::vector<uint8_t>& packed);
  // How much of the last item was taken in and parsed before it was packed
  // or given up: an item that does not get smaller is dropped after its
  // first piece, not after all of it.
  size_t TakenIn() const { return takenIn_; }

 private:
  struct Snapshot;
  // A position of the optimal parser's stretch: the cheapest way found to
  // it, the token that ends that way, and the decoder's state after it.
  struct ParseNode {
    uint32_t cost;
    uint32_t from;
    LzToken token;
    LzCoderState state;
  };

  void Allocate();
  void ResetStream();
  void ResetFinders();
  // Takes in the next segment of the item (filtered) and parses it;
  // `more`: more of the item follows. False when the sink failed.
  bool TakeIn(const uint8_t* data, size_t size, bool more, uint64_t originalSize, PackedSink& sink, bool& gaveUp);
  void QueueFilterBlocks(const FilteredItem& filtered);
  // Moves history positions down before they run out, within an item.
  void Rebase(uint32_t incoming);
  void Append(const uint8_t* data, size_t size);
  const uint8_t* History() const { return buffer_.data() - base_; }
  uint32_t Available(uint32_t pos) const;

  void ParseGreedy(uint32_t until);
  // The strong levels: searches up to `until`, a step at a time, parsing
  // what the step before found meanwhile; `last`: the item ends there, and
  // is parsed to its end.
  void SearchAndParse(uint32_t until, bool last);
  void ParseOptimal(uint32_t until);
  // The matches at `pos` that the short tables and the trees found.
  uint32_t MatchesAt(uint32_t pos, uint32_t available, LzMatch* out);
  LzMatch BestRep(uint32_t pos, uint32_t& index) const;
  void PushMatch(uint32_t pos, LzMatch match, int repIndex);
  void PushToken(uint32_t pos, LzToken token);
  // Adds the positions inside a match at `from - 1` to the match finder.
  void SkipPositions(uint32_t from, uint32_t to, uint32_t distance);

  void PushFilterRecords(uint32_t pos, uint32_t length);
  uint32_t HeldBack(uint32_t pos) const;

  bool LooksIncompressible(uint64_t counted) const;
  void FinishChunk();
  void WriteBlockOut(BlockEnd end);

  const LzLevel& level_;
  const FilterSettings filters_;
  TaskPool* pool_;
  // The quick levels' finder, or the strong levels' trees and the short
  // tables beside them.
  std::unique_ptr<LzMatchFinder> rows_;
  std::unique_ptr<LzTreeFinder> trees_;
  std::unique_ptr<LzShortFinder> short_;
  // The trees' parts of a step, and the matches found in the step the
  // parser works through and in the one being searched.
  LzSearchSplit split_;
  std::vector<double> partSeconds_;
  LzTreeMatches ready_;
  LzTreeMatches coming_;
  LzPrices prices_;

  std::vector<uint8_t> buffer_;
  uint32_t base_ = 0;     // position of buffer_[0]
  uint32_t oldest_ = 0;   // first position matches may reach
  uint32_t end_ = 0;      // end of the data taken in
  uint32_t parsed_ = 0;   // first position not parsed yet
  uint32_t inserted_ = 0; // first position not in the match finder (or the short tables) yet
  uint32_t searched_ = 0; // first position the trees have not searched yet
  // Until here the trees' matches are compared in full (LzTreeFinder).
  uint32_t verifyUntil_ = 0;

  LzCoderState parseState_;   // after the last token parsed
  LzCoderState chunkState_;   // at the start of the current chunk
  LzCoderState blockState_;   // at the start of the current block
  LzHeaderState headerState_;
  uint32_t unflushed_ = 0;    // bytes the decoder holds unwritten

  // The filtered blocks of the item (history positions) whose records have
  // not gone out yet, from `nextBlock_` on; the one before is the last that
  // went out.
  struct PendingBlock {
    uint32_t start;
    FilterUse use;
  };
  std::vector<PendingBlock> blocks_;
  size_t nextBlock_ = 0;
  FilterRecordWriter records_;
  FilterPlanner planner_;
  std::vector<uint8_t> segment_;

  // The optimal parser's nodes and the path it takes through them.
  static constexpr uint32_t kMaxStretch = 2048;
  std::vector<ParseNode> nodes_;
  std::vector<uint32_t> path_;

  std::vector<LzToken> chunk_;
  std::vector<LzToken> block_;
  LzFrequencies blockFrequencies_;
  uint32_t chunkStart_ = 0;
  // Where the item started in the history (before the history was moved
  // down, it may lie below 0).
  int64_t itemStart_ = 0;
  bool rebased_ = false;
  LzBitWriter out_;
  size_t takenIn_ = 0;
};

}  // namespace vnk::pack
