#include "app/text_overrides.h"

#include "support/strings.h"

namespace vnk {

// The block itself is not read yet: every text is its built-in one.
void LoadTextOverrides(const char* modulePath) {}

void TranslateText(char kind, const char* context, const char* source, char* destination, size_t size) {
  if (destination != source) CopyString(destination, source, size);
}

}  // namespace vnk
