#include "app/html_text.h"

#include <cstring>

#include "platform/platform.h"

namespace vnk {

namespace {

constexpr char kPlainStyle[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

// Compares the start of `text` with the lower-case ASCII `tag`, ignoring case.
bool StartsWithTag(const char* text, const char* tag) {
  for (; *tag; text++, tag++) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *tag) return false;
  }
  return true;
}

// The position after the tag at `text` (which starts with "<"); a style
// block is skipped with its content up to and including "</style>".
const char* SkipTag(const char* text) {
  if (StartsWithTag(text, "<style>")) {
    for (const char* p = text; *p; p++) {
      if (StartsWithTag(p, "</style>")) return p + 8;
    }
    return text + std::strlen(text);
  }
  const char* close = std::strchr(text, '>');
  return close ? close + 1 : text + std::strlen(text);
}

// The position after an entity starting with "&" at `text`, or null when no
// ";" ends it. The scan takes at most 20 steps; each ";" found moves the
// position past it, and the scan goes on with its count from there. A move
// may jump over the text's end, so every look is checked against it.
const char* SkipEntity(const char* text) {
  // Twenty moves of at most twenty bytes each reach no further than this.
  const char* end = text + strnlen(text, 20 * 20 + 20);
  const char* position = text;
  for (int i = 0; i < 20 && position + i < end; i++) {
    if (position[i] == ';') position += i + 1;
  }
  return position != text ? position : nullptr;
}

}  // namespace

bool IsHtmlText(const char* text) {
  for (const char* p = text; (p = std::strchr(p, '<')) != nullptr; p++) {
    if (p[1] != '/') continue;
    for (int offset = 2; offset < 20 && p[offset]; offset++) {
      if (p[offset] == '>') return true;
    }
  }
  return false;
}

bool PlainToHtml(char* buffer) {
  size_t length = std::strlen(buffer);
  char* html = static_cast<char*>(platform::HeapAllocate(HtmlBufferSize(length)));
  if (!html) return false;
  char* out = html;
  std::memcpy(out, kPlainStyle, sizeof kPlainStyle - 1);
  out += sizeof kPlainStyle - 1;
  for (const char* in = buffer; *in;) {
    size_t pairs = 0;
    while (in[2 * pairs] == '\r' && in[2 * pairs + 1] == '\n') pairs++;
    if (pairs >= 2) {
      // N line breaks in a row leave N - 1 empty lines.
      for (size_t i = 1; i < pairs; i++, out += 4) std::memcpy(out, "<br>", 4);
      in += 2 * pairs;
    } else if (*in == ' ' && in > buffer && in[-1] == ' ') {
      std::memcpy(out, "&nbsp;", 6);
      out += 6;
      in++;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
  std::memcpy(buffer, html, static_cast<size_t>(out - html) + 1);
  platform::HeapRelease(html);
  return true;
}

char* HtmlToPlain(const char* text) {
  size_t length = std::strlen(text);
  char* plain = static_cast<char*>(platform::HeapAllocate(length + 1));
  if (!plain) return nullptr;
  const bool html = IsHtmlText(text);
  size_t used = 0;
  for (const char* in = text; *in;) {
    if (*in == '<') {
      // Line-break tags leave their breaks; no tag is longer than its text.
      if (StartsWithTag(in, "</p>")) {
        std::memcpy(plain + used, "\r\n\r\n", 4);
        used += 4;
      } else if (StartsWithTag(in, "<br>")) {
        std::memcpy(plain + used, "\r\n", 2);
        used += 2;
      }
      in = SkipTag(in);
      continue;
    }
    if (html && *in == '&') {
      if (const char* after = SkipEntity(in)) {
        in = after;
        continue;
      }
    }
    char c = *in++;
    if (html && (c == '\r' || c == '\n')) c = ' ';
    if (c == ' ' && used > 0 && plain[used - 1] == ' ') continue;
    plain[used++] = c;
  }
  plain[used] = 0;
  return plain;
}

}  // namespace vnk
