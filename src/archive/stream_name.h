// The name of a named stream as an "STM" service block stores it: UTF-16LE
// units in the block's sub-data, no terminator, written ":NAME", optionally
// followed by the stream's type, ":$DATA" (the only type a data stream has).
//
// On Windows the name is appended to the owner's path ("file:NAME"), so it
// is outside input that ends up in a path: a name with a path separator, a
// further colon, a NUL or another control character could lead somewhere
// else ("file:..\..\x") or to the file's own data ("file::$DATA"). Only a
// plain name is ever used.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "support/grow_buffer.h"

namespace vnk {

// The stored name of `subData`: (size / 2) units, an odd last byte ignored,
// into `name`, followed by a terminator that is not counted; `length` gets
// the count of units. False when the memory for the name is not there.
[[nodiscard]] bool ReadStoredStreamName(const GrowBuffer<uint8_t>& subData, GrowBuffer<WideChar>& name,
                                        size_t* length);

// The length of ":NAME" in a plain stream name: one that starts with ":",
// has a NAME of at least one unit with no "\", "/", ":", NUL or other
// control character, and ends there or with ":$DATA" (in any case). 0 when
// `name` is not plain.
size_t PlainStreamNameLength(const WideChar* name, size_t length);

}  // namespace vnk
