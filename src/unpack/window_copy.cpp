#include "unpack/window_copy.h"

namespace vnk::lz {

void CopyMatchCarefully(uint8_t* window, uint32_t to, uint32_t from, uint32_t length) {
  if (to == from) return;  // a distance of 0 or of the whole window copies each byte onto itself
  if (to + length > kWindowSize || from + length > kWindowSize) {
    for (uint32_t i = 0; i < length; i++) window[(to + i) & kWindowMask] = window[(from + i) & kWindowMask];
    return;
  }
  uint8_t* out = window + to;
  const uint8_t* in = window + from;
  if (from > to) {
    // The source lies ahead (a distance near the whole window): each byte
    // is read before the copy reaches it, which is what memmove does.
    std::memmove(out, in, length);
    return;
  }
  if (to - from >= 8 && length >= 8) {
    // Eight bytes at a time read only bytes that are final already: the
    // source is at least eight bytes behind the destination.
    uint32_t done = 0;
    for (; done + 8 <= length; done += 8) Copy8(out + done, in + done);
    // The last chunk ends exactly at the match end; it rewrites bytes of the
    // previous chunk with the final values they already have.
    if (done < length) Copy8(out + length - 8, in + length - 8);
    return;
  }
  if (to - from == 1) {
    std::memset(out, in[0], length);
    return;
  }
  for (uint32_t i = 0; i < length; i++) out[i] = in[i];
}

}  // namespace vnk::lz
