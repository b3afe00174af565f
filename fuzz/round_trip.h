// What the round-trip targets share: entries packed by one of the writer's
// methods and laid out as an archive by the writer, then read back by the
// reader and decoded through the real data path, as the extraction decodes
// them. An entry that does not come back byte for byte traps, and so does an
// archive the writer refuses or the reader does not walk to its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pack/packing_method.h"

namespace vnk::fuzzing {

using Entries = std::vector<std::vector<uint8_t>>;

// The fuzzer's bytes as `count` entries of about equal size (the last one
// takes the rest).
Entries SplitEntries(const uint8_t* data, size_t size, size_t count);

// The writer's method named `key`, made by `make` the first time and kept for
// later inputs, as vnkpack keeps one method for all the files of an archive:
// making one fills megabytes of tables, which would take most of each run's
// time. Every archive's first entry is packed without continuing the solid
// state, and from that the method starts afresh whatever it packed before.
// The last 16 methods are kept.
pack::PackingMethod& KeptMethod(const std::string& key, const std::function<std::unique_ptr<pack::PackingMethod>()>& make);

// Packs `entries` with `method` (one solid run when `solid`), reads them back
// and compares. `purpose` names the archive file.
void CheckRoundTrip(pack::PackingMethod& method, const Entries& entries, bool solid, const char* purpose);

}  // namespace vnk::fuzzing
