// The compact Unicode name form of file blocks: an OEM name, a zero byte,
// then the UTF-16 name encoded relative to the OEM bytes. Most characters of
// a typical name equal their OEM byte or share one high byte, so they cost
// two bits of a flag byte plus at most one data byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"

namespace vnk {

// Decodes the name field `field` of `fieldSize` bytes whose OEM part is
// `oemLength` bytes long (the zero byte follows it). Writes at most
// `wideSize` - 1 units and a terminator to `wideName`. Reads nothing outside
// `field`: a damaged encoding ends the name early.
void DecodeEncodedName(const uint8_t* field, size_t fieldSize, size_t oemLength, WideChar* wideName, size_t wideSize);

}  // namespace vnk
