// Any bytes as a start or license text (up to its first NUL, as the script
// gives it): the formatted rendering, whose runs must cover the text without
// gaps and hold line breaks only at their ends; the plain rendering; and the
// browser's document, built in exactly the block the view allocates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_document.h"
#include "app/html_rich_text.h"
#include "app/html_text.h"
#include "platform/platform.h"

namespace {

void CheckRuns(const vnk::RichText& rich) {
  size_t position = 0;
  for (size_t i = 0; i < rich.runs.Size(); i++) {
    const vnk::RichRun& run = rich.runs[i];
    if (run.start != position || run.length == 0) std::abort();
    position += run.length;
    for (size_t j = run.start; j + 2 < position; j++) {
      if (rich.text[j] == '\r' || rich.text[j] == '\n') std::abort();
    }
  }
  if (position + 1 != rich.text.Size() || rich.text[position] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));

  vnk::RichText rich;
  if (!vnk::HtmlToRichText(text.c_str(), &rich)) return 0;
  CheckRuns(rich);

  if (char* plain = vnk::HtmlToPlain(text.c_str())) vnk::platform::HeapRelease(plain);

  std::vector<char> block(vnk::BrowserDocumentSize(text.size()), 0);
  vnk::BuildBrowserDocument(text.c_str(), size % 2 == 1, block.data(), block.size());
  return 0;
}
