#include "pack/packing_method.h"

namespace vnk::pack {

PackedData StoredMethod::Pack(const uint8_t* data, size_t size, bool continuesSolid) {
  PackedData packed;
  packed.bytes.assign(data, data + size);
  return packed;
}

std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name) {
  if (name == "store") return std::make_unique<StoredMethod>();
  return nullptr;
}

}  // namespace vnk::pack
