// The decoder of compressed items (methods '1' to '5', unpack versions 29 and
// 36). It reads packed bytes and writes unpacked ones only through the data
// path it is given for each item (data_path.h), and keeps neither after the
// item.
//
// The stream is a sequence of blocks. An LZ block starts with a header of
// code lengths for five canonical prefix codes (lengths, main, distances, low
// distance bits, repeat lengths) and then codes literals and matches until
// main symbol 256 ends the block or the item. Decoded bytes go into a 4 MiB
// circular window, which is written out whenever the decoder comes within 260
// bytes of unwritten data and at the end of the item. In solid archives one
// decoder decodes every file of the run, and the window, the recent distances
// and the tables carry over from one file to the next.
//
// Shape, for speed: prefix codes decode through a 12-bit lookup table (see
// prefix_table.h); the LZ steps run in one loop that keeps the bit position,
// the window position and the table pointers in locals, and goes back to the
// outer loop only when the input needs a refill or the window a flush; matches
// are copied in 16-byte chunks when source and destination are at least a
// chunk apart and neither crosses the window's end (window_copy.h), byte by
// byte otherwise.
//
// Damaged input: every check that finds the stream unusable ends the item the
// same way: the steps return that the item ended, what was decoded is
// written, and the caller's CRC check reports the item. Nothing in a stream
// can make the decoder read or write outside its input buffer, its window or
// its tables: window indexes are masked, table indexes are checked, and the
// input position never gets more than a few bytes past the valid data.
//
// PPM blocks (see ppm_steps.cpp) share the window and the input buffer with
// the LZ blocks; either kind can follow the other inside one item. Filter
// records (main symbol 257) queue filters that the window flush runs on their
// blocks before writing them (filter_queue.h).
#pragma once
#include <cstdint>

#include "unpack/bit_reader.h"
#include "unpack/data_path.h"
#include "unpack/filter_queue.h"
#include "format/lz_format.h"
#include "unpack/lz_step_tables.h"
#include "unpack/ppm_decoder.h"
#include "unpack/prefix_table.h"

namespace vnk {

class LzDecoder {
 public:
  LzDecoder() = default;
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window and the input buffer and starts without earlier
  // state. False when the memory is not there.
  [[nodiscard]] bool StartUp();

  // Decodes one item of `unpackVersion` (29 and 36; others return at once)
  // and `targetSize` unpacked bytes from `input` to `output`, continuing the
  // previous item's state when `solid`. Damage ends the item early (the
  // caller's CRC check reports it); so does an output that takes no more.
  void Decode(PackedInput& input, UnpackedOutput& output, int unpackVersion, bool solid, int64_t targetSize);

  // Whether the last item stopped because the memory for a filter record or
  // a PPM model was not there: the run cannot go on.
  bool OutOfMemory() const { return filters_.OutOfMemory() || ppm_.OutOfMemory(); }

 private:
  enum class BlockKind { Lz, Ppm };

  void StartItem(bool solid);
  // The blocks of one item, from its first block on, then the last flush.
  void DecodeItem();
  bool RefillInput();
  bool ReadCodeTables();
  void ReadLengthsTable();
  bool ReadTableLengths(uint8_t* lengths);
  bool StartPpmBlock();
  // Runs PPM steps until the input needs a refill or the window a flush
  // (true), or until the item ends (false).
  bool DecodePpmRun();
  void CopyPpmMatch(uint32_t length, uint32_t distance);
  // Runs LZ steps until the input needs a refill or the window a flush
  // (true), or until the item ends (false).
  bool DecodeLzRun();
  // The steps themselves, compiled once for every x86 processor and, on
  // x86-64, once more with BMI2 shifts, which shorten the bit buffer's chain
  // of dependent operations (lz_steps.cpp).
  bool RunLzSteps();
#if defined(__x86_64__)
  bool RunLzStepsBmi2();
#endif
  bool NeedsFlush() const;
  // Reads a filter record from the LZ stream and queues it (filter_lz_record.cpp).
  bool ReadFilterRecord();
  void FlushWindow();
  void PlaceFilterBlock(uint32_t start, uint32_t length);
  void WriteWindowRange(uint32_t start, uint32_t end);
  void WriteLimited(const uint8_t* data, uint32_t size);
  void Write(const uint8_t* data, uint32_t size);

  // The item's data path, for the length of one Decode.
  PackedInput* packed_ = nullptr;
  UnpackedOutput* unpacked_ = nullptr;
  // The output took no more: the item ends.
  bool outputStopped_ = false;
  // The item's unpacked size.
  int64_t targetSize_ = 0;
  BitReader input_;
  int32_t inputTop_ = 0;
  int32_t readBorder_ = 0;

  uint8_t* window_ = nullptr;
  // Positions count decoded bytes modulo 2^32 and are masked to index the
  // window. Unwrapped, decodePos_ - flushedPos_ is exactly the number of
  // unwritten bytes, also when it reaches the whole window.
  uint32_t decodePos_ = 0;
  uint32_t flushedPos_ = 0;
  int64_t outputCount_ = 0;

  BlockKind blockKind_ = BlockKind::Lz;
  bool haveTables_ = false;
  PrefixTable mainTable_;
  PrefixTable distTable_;
  PrefixTable lowDistTable_;
  PrefixTable repLenTable_;
  PrefixTable lengthsTable_;
  // The same main, distance and repeat-length codes with their slots in each
  // entry, for the LZ steps (lz_step_tables.h).
  uint32_t mainSteps_[1u << PrefixTable::kQuickBits] = {};
  uint32_t distSteps_[1u << PrefixTable::kQuickBits] = {};
  uint32_t repLenSteps_[1u << PrefixTable::kQuickBits] = {};
  uint8_t priorLengths_[lz::kTableLengths] = {};

  uint32_t recentDists_[4] = {};
  uint32_t prevMatchDist_ = 0;
  uint32_t prevMatchLen_ = 0;
  uint32_t lowBitsValue_ = 0;
  uint32_t lowBitsRepeats_ = 0;

  // The PPM model reads whole bytes from input_, topped up when fewer than
  // this many are left in the buffer.
  static constexpr int32_t kPpmInputMargin = 30;
  // A PPM step writes up to 287 bytes (its longest match), more than an LZ
  // step, so PPM blocks flush the window with this wider margin.
  static constexpr uint32_t kPpmFlushMargin = 287;
  class PpmInput : public PpmByteInput {
   public:
    explicit PpmInput(LzDecoder& decoder) : decoder_(decoder) {}
    uint8_t NextByte() override;

   private:
    LzDecoder& decoder_;
  };
  PpmDecoder ppm_;
  PpmInput ppmInput_{*this};
  uint8_t ppmEscape_ = ppm::kDefaultEscape;

  FilterQueue filters_;
};

}  // namespace vnk
