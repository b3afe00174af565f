/*
 * Picks between PPM and the best LZ level: the choice comes from a sample of each entry that
 * starts a run and holds for every solid entry after it.
 */
#include "pack/ppm_auto_method.h"

#include <algorithm>
#include <vector>

namespace vnk::pack {

namespace {

constexpr size_t kSampleSize = 64 * 1024;
// At most one byte in 32 may be a control character other than white space.
constexpr size_t kControlShare = 32;

}  // namespace

bool LooksLikeText(const uint8_t* data, size_t size) {
  const size_t sample = size < kSampleSize ? size : kSampleSize;
  size_t controls = 0;
  for (size_t i = 0; i < sample; i++) {
    const uint8_t b = data[i];
    if (b == 0) return false;
    if (b < 32 && b != '\n' && b != '\r' && b != '\t' && b != '\f') controls++;
  }
  // An empty sample is never text. A full 64 KiB sample allows up to 2048 control bytes.
  return sample > 0 && controls * kControlShare <= sample;
}

AutoMethod::AutoMethod(TaskPool* pool) : ppm_(PpmSettings{}), lz_(*FindLzLevel("best"), LzMethod::AutoFilters(), pool) {}

bool AutoMethod::Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) {
  if (!continuesSolid) {
    // The sample is at most the first 64 KiB; an empty entry gives an empty sample and so LZ.
    std::vector<uint8_t> sample(static_cast<size_t>(std::min<uint64_t>(source.size, kSampleSize)));
    if (!source.read(0, sample.data(), sample.size())) return false;
    runIsText_ = LooksLikeText(sample.data(), sample.size());
  }
  PackingMethod& method = runIsText_ ? static_cast<PackingMethod&>(ppm_) : lz_;
  return method.Pack(source, sink, continuesSolid, form);
}

}  // namespace vnk::pack
