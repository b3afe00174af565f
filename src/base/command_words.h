// The words of a command line, split and joined the way the startup code of
// Windows programs reads its command line. A Setup command written for the
// Windows module thus gives a program on Linux the same arguments, and words
// joined here come apart again as they were.
//
// Words are separated by spaces and tabs. A double quote starts or ends a
// quoted part, in which spaces belong to the word; inside one, two double
// quotes give a literal one. Backslashes are literal except before a double
// quote: 2n of them give n and the quote acts, 2n+1 give n and a literal
// quote.
#pragma once
#include <cstddef>

namespace vnk {

// Splits `text` into `buffer` (at least strlen(text) + 1 bytes: no word is
// longer than its source), one NUL-terminated word after another, and points
// `words` at them. Returns the number of words, or -1 when there are more
// than `maxWords`.
int SplitCommandWords(const char* text, char* buffer, char** words, int maxWords);

// Appends one word to the command line `text` (`size` bytes), after a space
// when the text is not empty, quoted when it is empty or holds a space, a tab
// or a double quote. False, with `text` unchanged, when it does not fit.
bool AppendCommandWord(char* text, size_t size, const char* word);

}  // namespace vnk
