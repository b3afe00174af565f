// Program code for the standard filters, as the writer puts it into filter
// records.
//
// The reader recognises a standard filter by the length and CRC-32 of its
// code, and only runs code whose first byte is the exclusive or of the
// others. Any bytes meeting those three conditions are recognised, so the
// writer makes its own: the free bytes are found by solving the (linear over
// GF(2)) conditions, once per type.
#pragma once
#include <cstdint>
#include <vector>

#include "unpack/filter_standard.h"

namespace vnk::pack {

// The code of `type`; empty for StandardFilter::None.
const std::vector<uint8_t>& StandardFilterCode(StandardFilter type);

}  // namespace vnk::pack
