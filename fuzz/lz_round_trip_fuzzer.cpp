// libFuzzer target: the LZ compressor against the decoder. The input's bytes
// become one to four entries, packed at one of the five levels with the
// filters that content detection picks (or none), solid or not, written as an
// archive and decoded back through the real data path; every entry must come
// back as it was (round_trip.h).
//
// First byte: bits 0-2 the level (modulo 5), bit 3 solid, bit 4 no filters,
// bits 5-6 the number of entries less one. The rest are the entries' bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/lz_compressor.h"
#include "pack/lz_method.h"
#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kLevels[] = {"fastest", "fast", "normal", "good", "best"};
  const uint8_t options = data[0];
  const char* level = kLevels[(options & 7) % 5];
  const bool noFilters = (options & 0x10) != 0;
  vnk::pack::PackingMethod& method = vnk::fuzzing::KeptMethod(std::string(level) + (noFilters ? " none" : " auto"), [&] {
    vnk::pack::FilterSettings filters = vnk::pack::LzMethod::AutoFilters();
    if (noFilters) filters.mode = vnk::pack::FilterMode::None;
    return std::make_unique<vnk::pack::LzMethod>(*vnk::pack::FindLzLevel(level), filters);
  });
  const size_t entries = 1 + ((options >> 5) & 3);
  vnk::fuzzing::CheckRoundTrip(method, vnk::fuzzing::SplitEntries(data + 1, size - 1, entries), (options & 8) != 0,
                               "lz-round-trip");
  return 0;
}
