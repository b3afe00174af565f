// Which filters the LZ compressor applies: none, the ones that content
// detection finds, or one filter forced on every item (for tests, and for
// data the detection does not recognise).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pack/filter_blocks.h"

namespace vnk::pack {

enum class FilterMode { None, Auto, Forced };

struct FilterSettings {
  FilterMode mode = FilterMode::None;
  // A forced filter: its type and registers, and the unit its blocks are
  // made of (a record of delta, a row of RGB, a sample frame of audio).
  FilterBlock forced;
  uint32_t forcedUnit = 1;
};

// "auto" or "none"; false with `error` set for anything else.
bool ParseFilterMode(const std::string& text, FilterSettings& settings, std::string& error);

// x86, x86jump, delta:N, rgb:ROWBYTES[:POSR], audio:N or upper; false with
// `error` set for anything else.
bool ParseForcedFilter(const std::string& text, FilterSettings& settings, std::string& error);

}  // namespace vnk::pack
