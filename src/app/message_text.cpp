/*
 * Loads a built-in message text by id into the next of eight rotating buffers and passes it
 * through TranslateText in place; each result stays valid until eight more calls reuse its buffer.
 */
#include "support/message_text.h"

#include "app/text_overrides.h"
#include "platform/platform.h"

namespace vnk {

namespace {

constexpr int kRotatingBuffers = 8;
constexpr int kMessageTextSize = 256;

char gTextBuffers[kRotatingBuffers][kMessageTextSize];
int gNextBuffer = 0;

}  // namespace

const char* LoadMessageText(unsigned id) {
  gNextBuffer = (gNextBuffer + 1) % kRotatingBuffers;
  char* text = gTextBuffers[gNextBuffer];
  text[0] = 0;
  platform::LoadBuiltInText(id, text, kMessageTextSize);
  TranslateText('s', nullptr, text, text, kMessageTextSize);
  return text;
}

}  // namespace vnk
