/*
 * Splitting walks the text once and copies each word's bytes, with quotes and escapes resolved,
 * into the caller's buffer. Joining writes the inverse escapes, so a word appended here splits
 * back unchanged.
 */
#include "base/command_words.h"

#include <cstring>

namespace vnk {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int SplitCommandWords(const char* text, char* buffer, char** words, int maxWords) {
  int count = 0;
  char* out = buffer;
  const char* p = text;
  for (;;) {
    while (IsBlank(*p)) p++;
    if (!*p) return count;
    // The limit is tested only when another word is about to start, so exactly maxWords words
    // still succeed.
    if (count == maxWords) return -1;
    words[count++] = out;
    bool quoted = false;
    while (*p && (quoted || !IsBlank(*p))) {
      if (*p == '\\') {
        size_t backslashes = 0;
        while (p[backslashes] == '\\') backslashes++;
        if (p[backslashes] != '"') {
          std::memcpy(out, p, backslashes);
          out += backslashes;
          p += backslashes;
          continue;
        }
        // For three backslashes and a quote, one backslash is kept, and because three is odd the
        // quote is copied as a literal character.
        std::memset(out, '\\', backslashes / 2);
        out += backslashes / 2;
        p += backslashes;
        if (backslashes % 2) *out++ = *p++;  // an escaped, literal quote
        continue;
      }
      if (*p == '"') {
        // A doubled quote is literal only inside a quoted part; outside one, the first quote opens
        // quoting instead.
        if (quoted && p[1] == '"') {
          *out++ = '"';
          p += 2;
        } else {
          quoted = !quoted;
          p++;
        }
        continue;
      }
      *out++ = *p++;
    }
    *out++ = 0;
  }
}

bool AppendCommandWord(char* text, size_t size, const char* word) {
  size_t length = strnlen(text, size);
  if (length >= size) return false;
  const bool needsQuotes = !word[0] || std::strpbrk(word, " \t\"");
  char* out = text + length;
  char* const end = text + size - 1;  // room for the terminator
  auto put = [&](char c) {
    if (out == end) return false;
    *out++ = c;
    return true;
  };
  bool fits = (length == 0 || put(' ')) && (!needsQuotes || put('"'));
  for (const char* p = word; fits && *p; p++) {
    if (*p == '\\' && needsQuotes) {
      size_t backslashes = 0;
      while (p[backslashes] == '\\') backslashes++;
      // Before a quote (the word's own or the closing one) each backslash
      // is doubled so that it stays a backslash.
      const bool beforeQuote = p[backslashes] == '"' || p[backslashes] == 0;
      for (size_t i = 0; fits && i < (beforeQuote ? backslashes * 2 : backslashes); i++) fits = put('\\');
      // The minus one is there because the loop's own increment steps past the last backslash.
      p += backslashes - 1;
      continue;
    }
    if (*p == '"') fits = put('\\');
    fits = fits && put(*p);
  }
  fits = fits && (!needsQuotes || put('"'));
  // Terminating at the old length undoes whatever put already wrote, including the separating
  // space.
  if (!fits) {
    text[length] = 0;
    return false;
  }
  *out = 0;
  return true;
}

}  // namespace vnk
