// Replacement texts stored in the executable ahead of the archive. Every
// user-visible text passes through TranslateText, so an installer can be
// translated without rebuilding the module.
//
// The stored block is text: "***messages**" and one byte, then one entry per
// line, 8 lower-case hex digits (the key), "=", and the replacement in double
// quotes, with the escapes \\ \" \r \n \t. The key is the CRC-32 of the kind
// letter, the context and the built-in text. Decoding replaces the escapes
// and turns every raw CR and LF into a form feed, the entry separator, so
// that a replacement can hold line breaks only through escapes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

struct TextOverrides {
  TextOverrides() = default;
  // The block is owned.
  ~TextOverrides();
  TextOverrides(const TextOverrides&) = delete;
  TextOverrides& operator=(const TextOverrides&) = delete;

  char* text = nullptr;  // the decoded block, NUL-terminated; null without one
  int32_t length = 0;
  bool rightToLeft = false;  // dialogs are laid out right to left
};

// The block is read at most this far; the buffer has 1,024 bytes more.
constexpr size_t kOverridesBlockSize = 65536;

// Finds and decodes the block in the file at `modulePath` (a bare file name
// is looked for beside the running module), then decides the layout
// direction from the "LTR" entry. The block must start in the first 64
// chunks of 8,192 bytes and before the archive's marker. Never fails
// visibly: without a block the built-in texts stay.
void LoadTextOverrides(TextOverrides& overrides, const char* modulePath);

// Decodes a stored block in place (escapes, raw line breaks to separators);
// returns its new length.
size_t DecodeOverridesBlock(char* block);

// Writes the replacement for `source` (of kind 's' for string-table texts,
// '$' for dialog texts with the dialog's name, or "LTR", as `context`) into
// `destination` of `size` bytes, or a copy of `source` when there is none.
// The two may be the same buffer. A replacement that does not fit is cut.
void TranslateText(const TextOverrides& overrides, char kind, const char* context, const char* source,
                   char* destination, size_t size);

}  // namespace vnk
