// The PPM packing method: entries coded as PPM blocks, one per entry, ending
// with the item-end command. Within a solid run the model goes on from entry
// to entry (its block header then only restarts the range coder), as does the
// window that the match commands copy from.
//
// Long repeats are coded as the escape commands for a match (32 to 287 bytes
// at distances up to 4 MiB) or a run of one byte, where they cost less than
// the model would: repeats the model has not learnt (it restarts when its heap
// is full, and it never sees data further back than that), and long runs.
// The escape byte of each entry is its least frequent byte value, so that
// literal escapes, which take two symbols, are as rare as they can be: the
// entry is read twice, once to count its bytes, once to code them. The
// coder keeps the window and a piece of lookahead, never the whole entry.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pack/packing_method.h"
#include "pack/ppm_encoder.h"

namespace vnk::pack {

// The defaults suit text. Order 8 packs clearly better than 6 and nearly as
// well as 10, which decodes slower. A model of 16 MiB packed 32 MiB of text
// as small as one of 48 MiB, while it decodes a third faster (less memory to
// wait for) and asks the extracting machine for less.
struct PpmSettings {
  uint32_t order = 8;
  uint32_t memoryMiB = 16;
};

// "ppm", "ppm=ORDER" or "ppm=ORDER:MB" into settings; false when the text is
// not of that form or the numbers are outside 2-64 and 1-256.
bool ParsePpmSettings(const std::string& text, PpmSettings& settings);

class PpmMethod : public PackingMethod {
 public:
  explicit PpmMethod(PpmSettings settings) : settings_(settings), encoder_(out_) {}
  using PackingMethod::Pack;
  bool Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) override;

 private:
  enum class Coding { Done, TooLarge, Failed };
  // Codes the entry, handing the coder's bytes to `sink` as they come;
  // TooLarge once they pass `room` (or the model cannot code a byte).
  Coding CodeItem(const EntrySource& source, uint8_t escape, uint64_t room, PackedSink& sink);
  void CodeUntil(size_t end, uint8_t escape, bool& coded);
  // Hands the coder's bytes to `sink`; false when they pass `room`.
  Coding HandOut(uint64_t room, PackedSink& sink);
  bool CodeCommand(uint8_t escape, std::initializer_list<uint8_t> symbols);
  uint32_t RunAt(size_t position) const;
  uint32_t MatchAt(size_t position, uint32_t& distance) const;
  void Remember(size_t position);

  PpmSettings settings_;
  std::vector<uint8_t> out_;
  PpmEncoder encoder_;
  bool haveModel_ = false;
  // The decoder's window as this entry starts, then with the entry's bytes
  // taken in so far; history_[0] is at position historyBase_ of the solid
  // run, history_[coded_] the next byte to code.
  std::vector<uint8_t> history_;
  uint64_t historyBase_ = 0;
  size_t coded_ = 0;
  // Bytes handed to the sink for this entry.
  uint64_t handedOut_ = 0;
  // By hash, the last position (in the run) where those bytes were seen.
  std::vector<uint64_t> lastSeen_;
  // Bytes the decoder holds unwritten: a match must never fill its window.
  uint32_t unflushed_ = 0;
};

}  // namespace vnk::pack
