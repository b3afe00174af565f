// Replacement texts stored in the executable ahead of the archive. Every
// user-visible text passes through TranslateText, so an installer can be
// translated without rebuilding the module.
#pragma once
#include <cstddef>

namespace vnk {

// Finds and decodes the block of replacement texts in the file at
// `modulePath`. Never fails visibly: without a block the built-in texts stay.
void LoadTextOverrides(const char* modulePath);

// Writes the replacement for `source` (of kind 's' for string-table texts,
// '$' for dialog texts with the dialog's name as `context`) into
// `destination`, or a copy of `source` when there is none. The two may be the
// same buffer.
void TranslateText(char kind, const char* context, const char* source, char* destination, size_t size);

}  // namespace vnk
