// Bounded string helpers. Names and paths live in fixed buffers of
// kNameBufferSize units (1,023 characters and a terminator); every copy here
// cuts to the destination's size and always terminates it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// UTF-16 code unit; the engine's wide names are UTF-16 on every system.
using WideChar = char16_t;

constexpr size_t kNameBufferSize = 1024;
constexpr size_t kScriptLineSize = 4096;
constexpr size_t kPasswordSize = 128;

// Copies `source` into `destination` of `size` units, cut to fit. Returns the
// number of units copied, without the terminator. `size` must be at least 1.
size_t CopyString(char* destination, const char* source, size_t size);
size_t CopyString(WideChar* destination, const WideChar* source, size_t size);

// Appends `source` to the text already in `destination`, cut to fit.
size_t AppendString(char* destination, const char* source, size_t size);

size_t WideLength(const WideChar* text);

}  // namespace vnk
