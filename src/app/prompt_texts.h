// Texts the prompts build without a window: sizes with grouped digits and
// the file-type filter of the next-volume chooser.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"

namespace vnk {

// `value` in decimal with `separator` between groups of three digits
// (1,234,567), cut to `size`. Sizes are shown whole, beyond 4 GiB too.
void FormatSize(uint64_t value, char separator, char* output, size_t size);

// Room for a filter list with a whole name as its pattern (twice) and a
// message text as the "All files" description.
constexpr size_t kVolumeFilterSize = 2 * kNameBufferSize + 512;

// The filter list of the volume chooser in `filter` (kVolumeFilterSize
// bytes): NUL-terminated strings, each pair a description and a pattern,
// ended by an empty string. With a `pattern` (the expected volume's name,
// at most kNameBufferSize bytes) that pair comes first, so that only files
// of exactly that name are listed; then `allFiles` (at most 256 bytes) with
// "*".
void BuildVolumeFilter(const char* pattern, const char* allFiles, char* filter);

}  // namespace vnk
