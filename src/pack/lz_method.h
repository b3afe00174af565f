// The LZ packing methods 0x31 ("fastest") to 0x35 ("best"): entries packed
// with the LZ compressor at one level, stored instead when packing does not
// make them smaller. Filters are chosen by content unless the caller says
// otherwise.
#pragma once
#include "pack/lz_compressor.h"
#include "pack/packing_method.h"

namespace vnk::pack {

class LzMethod : public PackingMethod {
 public:
  explicit LzMethod(const LzLevel& level, const FilterSettings& filters = AutoFilters(), TaskPool* pool = nullptr)
      : level_(level), compressor_(level, filters, pool) {}
  static FilterSettings AutoFilters() {
    FilterSettings settings;
    settings.mode = FilterMode::Auto;
    return settings;
  }
  using PackingMethod::Pack;
  bool Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) override;

 private:
  const LzLevel& level_;
  LzCompressor compressor_;
};

}  // namespace vnk::pack
