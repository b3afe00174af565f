/*
 * Loads one built-in string-table text into a fixed buffer returned by value.
 */
#include "support/message_text.h"

#include "platform/platform.h"

namespace vnk {

MessageText BuiltInText(unsigned id) {
  MessageText message;
  platform::LoadBuiltInText(id, message.text, sizeof message.text);
  return message;
}

}  // namespace vnk
