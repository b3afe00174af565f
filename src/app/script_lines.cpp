#include "app/script_lines.h"

#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/memory.h"

namespace vnk {

namespace {

// Appends one byte to a bounded text; a byte that does not fit is dropped.
void PutByte(char* text, size_t& length, size_t size, char byte) {
  if (length + 1 < size) text[length++] = byte;
}

}  // namespace

const char* ReadScriptLine(const char* position, char* line, char* value, bool* hadEquals) {
  if (hadEquals) *hadEquals = false;
  if (!position || !*position) return nullptr;
  size_t length = 0;
  size_t split = 0;
  bool foundEquals = false;
  for (; *position; position++) {
    char c = *position;
    if (c == '\n') {
      position++;
      break;
    }
    if (c == '\r') {
      // The character after a CR belongs to the line end, whatever it is.
      position++;
      if (*position) position++;
      break;
    }
    if (c == '=' && value && !foundEquals) {
      foundEquals = true;
      split = length;
      continue;
    }
    PutByte(line, length, kScriptLineSize, c);
  }
  line[length] = 0;
  if (value) {
    value[0] = 0;
    if (foundEquals) {
      platform::ExpandEnvironmentText(line + split, value, kScriptLineSize);
      line[split] = 0;
    }
  }
  if (hadEquals) *hadEquals = foundEquals;
  return position;
}

char* ReadTextBlock(const char* position) {
  char* block = static_cast<char*>(AllocateMemory(kTextBlockSize));
  if (!block) return nullptr;
  block[0] = 0;
  size_t length = 0;
  char line[kScriptLineSize];
  while ((position = ReadScriptLine(position, line, nullptr, nullptr)) != nullptr) {
    if (length == 0 && line[0] == '{') continue;
    if (line[0] == '}') break;
    length += CopyString(block + length, line, kTextBlockSize - length);
    while (length > 0 && block[length - 1] == ' ') block[--length] = 0;
    length += CopyString(block + length, "\r\n", kTextBlockSize - length);
  }
  return block;
}

const char* SplitField(const char* position, char* field) {
  field[0] = 0;
  if (!position || !*position) return nullptr;
  const char* start = position;
  size_t length = 0;
  bool quoted = false;
  for (; *position; position++) {
    char c = *position;
    if (c == '"') {
      // A pair is a literal quote, except that "" standing alone as a field
      // (closed state, at the field's start, before a comma or the end) is an
      // empty quoted text.
      bool pair = position[1] == '"';
      bool emptyField = !quoted && position == start && (position[2] == ',' || position[2] == 0);
      if (pair && !emptyField) {
        PutByte(field, length, kScriptLineSize, '"');
        position++;
        continue;
      }
      // A quote opens only when another one follows somewhere in the value;
      // a lone quote is an ordinary character.
      if (quoted || std::strchr(position + 1, '"')) {
        quoted = !quoted;
        continue;
      }
    } else if (c == ',' && !quoted) {
      field[length] = 0;
      position++;
      while (*position == ' ' || *position == '\t') position++;
      return position;
    }
    PutByte(field, length, kScriptLineSize, c);
  }
  field[length] = 0;
  return position;
}

void UnescapeText(char* text) {
  char* out = text;
  for (const char* in = text; *in; in++) {
    if (in[0] == '\\' && (in[1] == '\\' || in[1] == 'n')) {
      *out++ = in[1] == 'n' ? '\n' : '\\';
      in++;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

}  // namespace vnk
