// libFuzzer target: the PPM encoder against the decoder. The input's bytes
// become one to four entries, packed as PPM blocks with a given order and a
// small heap (so that the model fills it and restarts), solid or not, written
// as an archive and decoded back through the real data path; every entry
// must come back as it was (round_trip.h).
//
// First byte: the order, 2 + (byte modulo 63). Second byte: bits 0-1 the
// heap in MiB less one, bit 2 solid, bits 3-4 the number of entries less one.
// The rest are the entries' bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/ppm_method.h"
#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vnk::pack::PpmSettings settings;
  settings.order = 2 + data[0] % 63;
  settings.memoryMiB = 1 + (data[1] & 3);
  vnk::pack::PackingMethod& method =
      vnk::fuzzing::KeptMethod(std::to_string(settings.order) + ":" + std::to_string(settings.memoryMiB),
                               [&] { return std::make_unique<vnk::pack::PpmMethod>(settings); });
  const size_t entries = 1 + ((data[1] >> 3) & 3);
  vnk::fuzzing::CheckRoundTrip(method, vnk::fuzzing::SplitEntries(data + 2, size - 2, entries), (data[1] & 4) != 0,
                               "ppm-round-trip");
  return 0;
}
