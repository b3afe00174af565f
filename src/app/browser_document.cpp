#include "app/browser_document.h"

#include <cstring>

#include "base/strings.h"
#include "base/unicode_text.h"
#include "platform/platform.h"

namespace vnk {

namespace {

constexpr char kUtf8Head[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
constexpr char kCharsetName[] = "charset=utf-8";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;

// The text after "<html>" when it begins with that tag (in any letter case)
// after leading spaces; null otherwise.
const char* AfterOwnHtmlTag(const char* text) {
  while (*text == ' ') text++;
  static constexpr char kTag[] = "<html>";
  for (size_t i = 0; i < sizeof kTag - 1; i++) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTag[i]) return nullptr;
  }
  return text + sizeof kTag - 1;
}

// Re-encodes the ANSI document in `block` as UTF-8 after a byte order mark.
// False, with the block unchanged, when that cannot be done.
bool StoreAsUtf8(char* block, size_t size) {
  if (size <= kByteOrderMarkSize) return false;
  bool stored = false;
  auto* wide = static_cast<char16_t*>(platform::HeapAllocate(size * sizeof(char16_t)));
  char* utf8 = static_cast<char*>(platform::HeapAllocate(size - kByteOrderMarkSize));
  if (wide && utf8 && platform::AnsiToWide(block, wide, size) &&
      WideToUtf8(wide, utf8, size - kByteOrderMarkSize, '?')) {
    std::memcpy(block, kByteOrderMark, kByteOrderMarkSize);
    std::memcpy(block + kByteOrderMarkSize, utf8, std::strlen(utf8) + 1);
    stored = true;
  }
  platform::HeapRelease(wide);
  platform::HeapRelease(utf8);
  return stored;
}

}  // namespace

size_t BuildBrowserDocument(const char* text, bool useUtf8, char* block, size_t size) {
  const bool html = IsHtmlText(text);
  CopyString(block, "<html>", size);
  if (useUtf8) AppendString(block, kUtf8Head, size);
  if (const char* body = AfterOwnHtmlTag(text)) {
    AppendString(block, body, size);
  } else {
    AppendString(block, text, size);
    AppendString(block, "</html>", size);
  }
  // The wrapping has neither doubled spaces nor line breaks, so only the
  // text grows here, at most six-fold: the result fits the block.
  if (!html) PlainToHtml(block);
  if (useUtf8 && !StoreAsUtf8(block, size)) {
    char* charset = std::strstr(block, kCharsetName);
    if (charset) charset[sizeof "charset=" - 1] = '_';
  }
  return std::strlen(block);
}

}  // namespace vnk
