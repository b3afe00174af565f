// Text for the terminal. Names come from archives, and a terminal acts on the
// control characters in what it is sent: an escape sequence in an entry's
// name could retitle the window, move the cursor or erase lines it has
// shown. Everything the tools print that may hold such text (from an
// archive, its script, or a name on disk) goes through here.
#pragma once
#include <cstddef>
#include <string>

namespace vnk {

// The worst case: every byte of the text becomes four characters.
constexpr size_t EscapedSize(size_t textLength) { return 4 * textLength + 1; }

// Copies `text` to `out` (`size` bytes, always terminated, cut to fit) with
// every control character written out instead: the C0 controls and DEL as
// \xHH, and where names are UTF-8 the C1 controls (U+0080 to U+009F) as
// \u00HH; in other code pages those bytes are printable characters.
// Everything else, path separators included, stays as it is.
void EscapeControlCharacters(const char* text, char* out, size_t size);

// The same for a text of any length (up to its first NUL), whole.
std::string EscapedText(const std::string& text);

}  // namespace vnk
