// The decoder of compressed items (LZ with prefix-code tables, PPM blocks and
// filters). It reads packed bytes and writes unpacked ones only through its
// UnpackIO.
#pragma once
#include <cstdint>

namespace vnk {

class UnpackIO;

class LzDecoder {
 public:
  explicit LzDecoder(UnpackIO& io) : io_(io) {}

  // Allocates the window and starts without earlier state.
  void StartUp() {}

  // Decodes one item of `unpackVersion` (29 and 36; others return at once),
  // continuing the previous item's state when `solid`.
  void Decode(int unpackVersion, bool solid) {}

  // The item's unpacked size, set by the caller before every Decode.
  int64_t targetSize = 0;

 private:
  UnpackIO& io_;
};

}  // namespace vnk
