/*
 * Rebuilds a UTF-16 name from the encoded part of the field. The first byte of that part is a
 * shared high byte. After it come flag bytes, each holding four 2-bit codes with the top pair
 * first. Each code either takes data bytes for the next unit or copies OEM bytes at the same
 * output position, adjusting them when a correction byte is given.
 */
#include "format/encoded_name.h"

namespace vnk {

namespace {

// Reads the encoded part and the OEM name without stepping outside the field:
// a position past the end reads as the end of the data.
struct NameField {
  const uint8_t* bytes;
  size_t size;
  uint8_t At(size_t index) const { return index < size ? bytes[index] : 0; }
};

}  // namespace

void DecodeEncodedName(const uint8_t* field, size_t fieldSize, size_t oemLength, WideChar* wideName, size_t wideSize) {
  const NameField oem{field, fieldSize};
  const size_t encodedStart = oemLength + 1;
  // When oemLength + 1 is at or past the end of the field, the encoded part is empty and only the
  // terminator is written.
  const NameField encoded{field + (encodedStart < fieldSize ? encodedStart : fieldSize),
                          encodedStart < fieldSize ? fieldSize - encodedStart : 0};
  size_t out = 0;
  if (encoded.size > 0) {
    const unsigned high = encoded.At(0);
    size_t in = 1;
    unsigned flags = 0;
    int flagBits = 0;
    while (in < encoded.size && out < wideSize) {
      if (flagBits == 0) {
        flags = encoded.At(in++);
        flagBits = 8;
      }
      // For example, the flag byte 0x4E holds the codes 1, 0, 3, 2 in that order. The shift at the
      // end of the loop brings each next pair to the top, and a new flag byte is read after four
      // codes.
      switch (flags >> 6) {
        case 0:
          wideName[out++] = encoded.At(in++);
          break;
        case 1:
          wideName[out++] = static_cast<WideChar>(high * 256 + encoded.At(in++));
          break;
        case 2:
          wideName[out++] = static_cast<WideChar>(encoded.At(in) + encoded.At(in + 1) * 256);
          in += 2;
          break;
        case 3: {
          const unsigned run = encoded.At(in++);
          if (run & 0x80) {
            const unsigned correction = encoded.At(in++);
            for (unsigned k = (run & 0x7F) + 2; k > 0 && out < wideSize; k--, out++) {
              // With high 0x04, OEM byte 0xF0 and correction 0x20, the sum wraps to 0x10, so the
              // unit is 0x0410.
              wideName[out] = static_cast<WideChar>(high * 256 + ((oem.At(out) + correction) & 0xFF));
            }
          } else {
            for (unsigned k = run + 2; k > 0 && out < wideSize; k--, out++) wideName[out] = oem.At(out);
          }
          break;
        }
      }
      flags = (flags << 2) & 0xFF;
      flagBits -= 2;
    }
  }
  wideName[out < wideSize ? out : wideSize - 1] = 0;
}

}  // namespace vnk
