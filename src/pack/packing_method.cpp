#include "pack/packing_method.h"

#include "pack/lz_method.h"
#include "pack/ppm_auto_method.h"
#include "pack/ppm_method.h"

namespace vnk::pack {

PackedData StoredMethod::Pack(const uint8_t* data, size_t size, bool /*continuesSolid*/) {
  PackedData packed;
  packed.bytes.assign(data, data + size);
  return packed;
}

std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name) {
  return MakePackingMethod(name, LzMethod::AutoFilters());
}

bool IsLzMethod(const std::string& name) { return FindLzLevel(name.c_str()) != nullptr; }

std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name, const FilterSettings& filters) {
  if (name == "store") return std::make_unique<StoredMethod>();
  if (const LzLevel* level = FindLzLevel(name.c_str())) return std::make_unique<LzMethod>(*level, filters);
  if (name == "auto") return std::make_unique<AutoMethod>();
  PpmSettings ppm;
  if (ParsePpmSettings(name, ppm)) return std::make_unique<PpmMethod>(ppm);
  return nullptr;
}

}  // namespace vnk::pack
