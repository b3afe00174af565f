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
// literal escapes, which take two symbols, are as rare as they can be.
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
  PackedData Pack(const uint8_t* data, size_t size, bool continuesSolid) override;

 private:
  bool CodeItem(const uint8_t* data, size_t size, uint8_t escape);
  bool CodeCommand(uint8_t escape, std::initializer_list<uint8_t> symbols);
  uint32_t RunAt(size_t position) const;
  uint32_t MatchAt(size_t position, uint32_t& distance) const;
  void Remember(size_t position);

  PpmSettings settings_;
  std::vector<uint8_t> out_;
  PpmEncoder encoder_;
  bool haveModel_ = false;
  // The decoder's window as this entry starts, then with the entry's bytes;
  // history_[0] is at position historyBase_ of the solid run.
  std::vector<uint8_t> history_;
  uint64_t historyBase_ = 0;
  // By hash, the last position (in the run) where those bytes were seen.
  std::vector<uint64_t> lastSeen_;
  // Bytes the decoder holds unwritten: a match must never fill its window.
  uint32_t unflushed_ = 0;
};

}  // namespace vnk::pack
