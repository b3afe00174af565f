// The commands that follow the escape symbol in a PPM block, shared by the
// decoder's PPM steps and the writer's PPM method so that the two cannot
// drift apart.
#pragma once
#include <cstdint>

namespace vnk::ppm {

enum Command : uint8_t {
  kNewBlock = 0,       // a block header follows (LZ or PPM)
  kLiteralEscape = 1,  // the escape byte itself (so does any unknown command)
  kItemEnd = 2,
  kFilterRecord = 3,   // a filter record, one symbol per byte
  kMatch = 4,          // 3 bytes of distance - kMatchMinDistance, 1 of length - kMatchMinLength
  kRun = 5,            // 1 byte of length - kRunMinLength, distance 1
};

constexpr uint32_t kMatchMinLength = 32;
constexpr uint32_t kMatchMinDistance = 2;
constexpr uint32_t kRunMinLength = 4;

}  // namespace vnk::ppm
