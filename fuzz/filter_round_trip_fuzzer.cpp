// libFuzzer target: the standard filters, forward in the writer and inverse
// in the decoder. One filter, with parameters from the input, is forced on
// every entry, which the fastest or the best LZ level then packs; the archive
// is decoded back through the real data path, where the decoder finds the
// filter records and runs the filters on its window, and every entry must
// come back as it was (round_trip.h).
//
// First byte: bits 0-2 the filter (x86, x86jump, upper, delta, audio, rgb,
// modulo 6), bit 3 solid, bit 4 the best level instead of the fastest, bits
// 5-6 the number of entries less one. Bytes 2 to 4: the filter's parameters
// (delta and audio: channels 1 to 256; rgb: row bytes, a multiple of 3, and
// the position of red). The rest are the entries' bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/filter_settings.h"
#include "pack/lz_compressor.h"
#include "pack/lz_method.h"
#include "round_trip.h"

namespace {

// The filter as vnkpack's --filter takes it.
std::string FilterText(const uint8_t* options) {
  const unsigned channels = 1 + options[1];
  const unsigned rowPixels = 1 + ((options[1] | options[2] << 8) % 38229);  // row bytes up to 114,687
  switch ((options[0] & 7) % 6) {
    case 0:
      return "x86";
    case 1:
      return "x86jump";
    case 2:
      return "upper";
    case 3:
      return "delta:" + std::to_string(channels);
    case 4:
      return "audio:" + std::to_string(channels);
    default:
      return "rgb:" + std::to_string(3 * rowPixels) + ":" + std::to_string(options[3] % 3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string filter = FilterText(data);
  const char* level = data[0] & 0x10 ? "best" : "fastest";
  vnk::pack::PackingMethod& method = vnk::fuzzing::KeptMethod(filter + " " + level, [&] {
    vnk::pack::FilterSettings filters;
    std::string error;
    if (!vnk::pack::ParseForcedFilter(filter, filters, error)) __builtin_trap();
    return std::make_unique<vnk::pack::LzMethod>(*vnk::pack::FindLzLevel(level), filters);
  });
  const size_t entries = 1 + ((data[0] >> 5) & 3);
  vnk::fuzzing::CheckRoundTrip(method, vnk::fuzzing::SplitEntries(data + 4, size - 4, entries), (data[0] & 8) != 0,
                               "filter-round-trip");
  return 0;
}
