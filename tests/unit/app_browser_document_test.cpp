#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser_document.h"

namespace vnk {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHead = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

std::string Build(const std::string& text, bool useUtf8, size_t size = 0) {
  std::vector<char> block(size ? size : BrowserDocumentSize(text.size()), 0);
  size_t length = BuildBrowserDocument(text.c_str(), useUtf8, block.data(), block.size());
  std::string document(block.data(), length);
  EXPECT_EQ(document.size(), std::string(block.data()).size());
  return document;
}

TEST(BrowserDocument, WrapsTheText) {
  struct Case {
    const char* text;
    bool useUtf8;
    std::string document;
  } cases[] = {
      {"<b>x</b>", true, kBom + "<html>" + kHead + "<b>x</b></html>"},
      {"<b>x</b>", false, "<html><b>x</b></html>"},
      // A text with its own "<html>" gets neither the tag nor its end again.
      {"  <HTML><body>x</b></body></HTML>", true, kBom + "<html>" + kHead + "<body>x</b></body></HTML>"},
      {"<html >x</b>", false, "<html><html >x</b></html>"},
      // Plain text becomes HTML, the wrapping with it.
      {"a  b\r\n\r\nc", false, kStyle + "<html>a &nbsp;b<br>c</html>"},
      {"plain", true, kBom + kStyle + "<html>" + kHead + "plain</html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.text, c.useUtf8), c.document) << c.text;
}

TEST(BrowserDocument, NamesNoCharsetWhenUtf8DoesNotFit) {
  // Room for the ANSI document, not for the byte order mark before it.
  const std::string ansi = "<html>" + kHead + "<b>x</b></html>";
  std::string spoilt = ansi;
  spoilt.replace(spoilt.find("charset=utf-8") + 8, 1, "_");
  EXPECT_EQ(Build("<b>x</b>", true, ansi.size() + 1), spoilt);
}

}  // namespace
}  // namespace vnk
