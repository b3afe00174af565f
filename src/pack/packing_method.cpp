/*
 * Holds what the packing methods share: the in-memory Pack that runs any method over a
 * MemoryReader and a MemoryPackedSink, the stored method, and the factory that tries "store", the
 * LZ levels, "auto" and the PPM forms in that order.
 */
#include "pack/packing_method.h"

#include <cstring>

#include "pack/lz_method.h"
#include "pack/ppm_auto_method.h"
#include "pack/ppm_method.h"

namespace vnk::pack {

PackedData PackingMethod::Pack(const uint8_t* data, size_t size, bool continuesSolid) {
  const DataReader read = MemoryReader(data, size);
  MemoryPackedSink sink;
  PackedForm form;
  PackedData packed;
  // Memory cannot fail to be read or written.
  Pack(EntrySource{size, read}, sink, continuesSolid, form);
  // A stored form takes the input bytes themselves; whatever the sink holds, even a partial
  // result, is dropped.
  if (form.Stored()) {
    packed.bytes.assign(data, data + size);
  } else {
    packed.bytes = std::move(sink.bytes);
  }
  packed.unpackVersion = form.unpackVersion;
  packed.method = form.method;
  return packed;
}

// Writes nothing; the default form already holds the stored unpack version and method.
bool StoredMethod::Pack(const EntrySource&, PackedSink&, bool, PackedForm& form) {
  form = PackedForm();
  return true;
}

bool MemoryPackedSink::Write(const uint8_t* data, size_t size) {
  bytes.insert(bytes.end(), data, data + size);
  return true;
}

DataReader MemoryReader(const uint8_t* data, size_t size) {
  return [data, size](uint64_t offset, uint8_t* buffer, size_t count) {
    // Two comparisons keep offset plus count from overflowing: with size 10, offset 8 and count 3,
    // count exceeds the 2 bytes left and the read fails.
    if (offset > size || count > size - offset) return false;
    if (count) std::memcpy(buffer, data + offset, count);
    return true;
  };
}

std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name) {
  return MakePackingMethod(name, LzMethod::AutoFilters());
}

bool IsLzMethod(const std::string& name) { return FindLzLevel(name.c_str()) != nullptr; }

bool IsPackingMethod(const std::string& name) {
  PpmSettings ppm;
  return name == "store" || IsLzMethod(name) || name == "auto" || ParsePpmSettings(name, ppm);
}

std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name, const FilterSettings& filters,
                                                 TaskPool* pool) {
  if (name == "store") return std::make_unique<StoredMethod>();
  if (const LzLevel* level = FindLzLevel(name.c_str())) return std::make_unique<LzMethod>(*level, filters, pool);
  if (name == "auto") return std::make_unique<AutoMethod>(pool);
  PpmSettings ppm;
  if (ParsePpmSettings(name, ppm)) return std::make_unique<PpmMethod>(ppm);
  return nullptr;
}

}  // namespace vnk::pack
