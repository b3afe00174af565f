#include "app/win32/text_view.h"

#include <cstring>

#include "app/html_text.h"
#include "platform/platform.h"

namespace vnk {

void ShowText(HWND textControl, const char* text) {
  // Plain text is made HTML first, so that both kinds render alike: the
  // rendering follows the rules a browser would apply to the text.
  size_t length = std::strlen(text);
  char* buffer = static_cast<char*>(platform::HeapAllocate(HtmlBufferSize(length)));
  if (!buffer) return;
  std::memcpy(buffer, text, length + 1);
  if (IsHtmlText(buffer) || PlainToHtml(buffer)) {
    if (char* plain = HtmlToPlain(buffer)) {
      SetWindowTextA(textControl, plain);
      platform::HeapRelease(plain);
    }
  }
  platform::HeapRelease(buffer);
}

}  // namespace vnk
