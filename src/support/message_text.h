// The module's messages, loaded by string-table id and already translated by
// the replacement texts when a block of them is stored in the executable.
#pragma once

namespace vnk {

enum TextId : unsigned {
#define VNK_TEXT(id, name, text) kText##name = id,
#include "message_texts.inc"
#undef VNK_TEXT
  // Not in the string table: the seek error logs nothing unless a
  // replacement text supplies one.
  kTextSeekError = 516,
};

// Returns the text of `id` in one of eight rotating 256-byte buffers: it stays
// valid until seven further calls have been made. An id without a text yields
// the empty text.
const char* LoadMessageText(unsigned id);

}  // namespace vnk
