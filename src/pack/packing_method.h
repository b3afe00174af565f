// How the writer turns an entry's bytes into packed bytes. Each method says
// what the header records for it (the unpack version the reader needs and the
// method byte); the archive writer only lays the packed bytes out. Methods
// that keep state across entries (solid archives) are told when an entry
// continues the previous one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pack/block_writer.h"
#include "pack/filter_settings.h"

namespace vnk::pack {

struct PackedData {
  Bytes bytes;
  uint8_t unpackVersion = kStoredUnpackVersion;
  uint8_t method = kMethodStored;
};

class PackingMethod {
 public:
  virtual ~PackingMethod() = default;
  // `continuesSolid`: the entry is packed on from the state the previous
  // entry left (a solid archive, every file after the first).
  virtual PackedData Pack(const uint8_t* data, size_t size, bool continuesSolid) = 0;
};

// Method 0x30: the bytes as they are.
class StoredMethod : public PackingMethod {
 public:
  PackedData Pack(const uint8_t* data, size_t size, bool continuesSolid) override;
};

// The method named on the command line ("store", an LZ level from "fastest"
// to "best", "ppm", "ppm=ORDER" or "ppm=ORDER:MB", or "auto"), or null for an
// unknown name. `filters` apply to the LZ levels; the others choose their own.
std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name);
std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name, const FilterSettings& filters);
// Whether `name` is one of the LZ levels, which take filter settings.
bool IsLzMethod(const std::string& name);

}  // namespace vnk::pack
