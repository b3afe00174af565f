// The LZ compressor: turns items into the stream the decoder reads, with a
// 4 MiB window that, in solid archives, runs on from one item to the next.
//
// An item is read in segments of 4 MiB and taken in pieces of at most 1 MiB
// into a history buffer that keeps the 4 MiB before them; the stream goes
// out as it is made. Memory does not grow with the item. A parser walks the history and emits tokens:
// greedy or lazy matching for the quick levels, a price-driven shortest-path
// parse for the strong ones. Tokens are gathered in chunks; each chunk either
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
#include <vector>

#include "pack/filter_planner.h"
#include "pack/filter_record_writer.h"
#include "pack/filter_settings.h"
#include "pack/lz_bit_writer.h"
#include "pack/lz_block_coder.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_prices.h"
#include "pack/lz_tokens.h"
#include "pack/packing_method.h"

namespace vnk::pack {

enum class LzParser { Greedy, Lazy, Optimal };

struct LzLevel {
  const char* name;
  uint8_t method;       // 0x31 to 0x35
  uint32_t hashBits;
  uint32_t depth;       // match candidates per position
  uint32_t niceLength;  // a match this long is taken at once
  LzParser parser;
};

// The five levels, fastest first; null for an unknown name.
const LzLevel* FindLzLevel(const char* name);

class LzCompressor {
 public:
  explicit LzCompressor(const LzLevel& level, const FilterSettings& filters = FilterSettings());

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

  void ResetStream();
  // Takes in the next segment of the item (filtered) and parses it;
  // `more`: more of the item follows. False when the sink failed.
  bool TakeIn(const uint8_t* data, size_t size, bool more, uint64_t originalSize, PackedSink& sink, bool& gaveUp);
  void QueueFilterBlocks(const FilteredItem& filtered);
  // Moves history positions down before they run out, within an item.
  void Rebase(uint32_t incoming);
  void Append(const uint8_t* data, size_t size);
  const uint8_t* History() const { return buffer_.data() - base_; }
  uint32_t Available(uint32_t pos) const;

  void Parse(uint32_t until);
  void ParseGreedy(uint32_t until);
  void ParseOptimal(uint32_t until);
  LzMatch BestRep(uint32_t pos, uint32_t& index) const;
  void PushMatch(uint32_t pos, LzMatch match, int repIndex);
  void PushToken(uint32_t pos, LzToken token);
  void SkipPositions(uint32_t from, uint32_t to);

  void PushFilterRecords(uint32_t pos, uint32_t length);
  uint32_t HeldBack(uint32_t pos) const;

  bool LooksIncompressible(uint64_t counted) const;
  void FinishChunk();
  void WriteBlockOut(BlockEnd end);

  const LzLevel& level_;
  const FilterSettings filters_;
  LzMatchFinder finder_;
  LzPrices prices_;

  std::vector<uint8_t> buffer_;
  uint32_t base_ = 0;     // position of buffer_[0]
  uint32_t oldest_ = 0;   // first position matches may reach
  uint32_t end_ = 0;      // end of the data taken in
  uint32_t parsed_ = 0;   // first position not parsed yet
  uint32_t inserted_ = 0; // first position not in the match finder yet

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
