#include "pack/lz_method.h"

namespace vnk::pack {

// The unpack version that LZ streams of this writer need.
constexpr uint8_t kLzUnpackVersion = 29;

PackedData LzMethod::Pack(const uint8_t* data, size_t size, bool continuesSolid) {
  PackedData packed;
  if (compressor_.PackItem(data, size, continuesSolid, packed.bytes)) {
    packed.unpackVersion = kLzUnpackVersion;
    packed.method = level_.method;
  } else {
    packed = StoredMethod().Pack(data, size, continuesSolid);
  }
  return packed;
}

}  // namespace vnk::pack
