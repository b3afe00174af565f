// "-m auto": PPM for entries that look like text, LZ for the rest.
//
// In a solid run the choice made for its first entry holds for the whole
// run: the LZ compressor's history does not know of bytes that PPM blocks
// put into the decoder's window, so one run never mixes the two writers.
#pragma once
#include "pack/lz_method.h"
#include "pack/ppm_method.h"

namespace vnk::pack {

// Text: no NUL bytes, and nearly all bytes printable, white space, or above
// 127 (UTF-8 and code pages), judged on the first 64 KiB.
bool LooksLikeText(const uint8_t* data, size_t size);

class AutoMethod : public PackingMethod {
 public:
  explicit AutoMethod(TaskPool* pool = nullptr);
  using PackingMethod::Pack;
  bool Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) override;

 private:
  PpmMethod ppm_;
  LzMethod lz_;
  bool runIsText_ = false;
};

}  // namespace vnk::pack
