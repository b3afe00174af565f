// The engine's messages, by string-table id. A text is loaded by value: the
// built-in wording (platform::LoadBuiltInText), replaced by the front end's
// own where it has one (Run::Text), and valid for as long as the value lives
// (a whole call when passed straight to a log function).
#pragma once
#include <cstddef>

namespace vnk {

enum TextId : unsigned {
#define VNK_TEXT(id, name, text) kText##name = id,
#include "message_texts.inc"
#undef VNK_TEXT
  // Not in the string table: the seek error logs nothing unless a
  // replacement text supplies one.
  kTextSeekError = 516,
};

// A formatted line of the log is cut at 1,023 characters; a message text at
// 255, as the string table's loader cuts it.
constexpr size_t kMessageTextSize = 256;

struct MessageText {
  char text[kMessageTextSize] = {};
  operator const char*() const { return text; }
  const char* c_str() const { return text; }
};

// The built-in text of `id`, untranslated; an id without a text yields the
// empty text.
MessageText BuiltInText(unsigned id);

}  // namespace vnk
