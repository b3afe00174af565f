#include <gtest/gtest.h>

#include <string>

#include "app/html_rich_text.h"
#include "app/start_dialog_rules.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"
#include "platform/platform.h"

namespace vnk {
namespace {

// The rendering as one string: a paragraph starts with ">" per list level,
// "* " when it shows a bullet and "# " when it begins a numbered item; a formatted run is "{FLAGS:text}" with b, i, u;
// a line break is "\n". Checks on the way that the runs cover the text
// without gaps and hold line breaks only at their ends.
std::string Describe(const RichText& rich) {
  std::string out;
  size_t position = 0;
  bool lineStart = true;
  for (size_t i = 0; i < rich.runs.Size(); i++) {
    const RichRun& run = rich.runs[i];
    EXPECT_EQ(run.start, position) << "run " << i;
    std::string text(rich.text.Data() + run.start, run.length);
    position = run.start + run.length;
    const bool breaks = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    if (breaks) text.resize(text.size() - 2);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "run " << i;
    if (lineStart) {
      out += std::string(run.indent, '>');
      if (run.kind == RichParagraph::Bullet) out += "* ";
      if (run.kind == RichParagraph::Numbered) out += "# ";
    }
    if (run.effects != 0 && !text.empty()) {
      out += "{";
      if (run.effects & kRichBold) out += "b";
      if (run.effects & kRichItalic) out += "i";
      if (run.effects & kRichUnderline) out += "u";
      out += ":" + text + "}";
    } else {
      out += text;
    }
    if (breaks) out += "\n";
    lineStart = breaks;
  }
  EXPECT_EQ(position + 1, rich.text.Size());
  EXPECT_EQ(rich.text[rich.text.Size() - 1], 0);
  return out;
}

std::string Render(const std::string& html) {
  RichText rich;
  EXPECT_TRUE(HtmlToRichText(html.c_str(), &rich));
  return Describe(rich);
}

TEST(HtmlRichText, KeepsWhatAReaderNeeds) {
  struct Case {
    const char* html;
    const char* shown;
  } cases[] = {
      // Character formats, nested and overlapping.
      {"<b>bold</b> <i>it</i> <u>un</u>", "{b:bold} {i:it} {u:un}"},
      {"<STRONG>s</STRONG><em>e</em><ins>n</ins>", "{b:s}{i:e}{u:n}"},
      {"<b>a<i>b</i>c</b>", "{b:a}{bi:b}{b:c}"},
      {"<b>a<i>b</b>c</i>d", "{b:a}{bi:b}{i:c}d"},
      {"<b><b>twice</b> still</b> not", "{b:twice still} not"},
      // Blocks and breaks.
      {"<p>one</p><p>two</p>", "one\n\ntwo"},
      {"a<br>b<br><br>c", "a\nb\n\nc"},
      {"<br>a<br/>b<BR />", "\na\nb"},
      {"<h2>Title</h2>Body", "{b:Title}\n\nBody"},
      {"<div>a</div><div>b</div>", "a\nb"},
      {"<pre>\na  b\nc</pre>d", "a  b\nc\n\nd"},
      // Lists.
      {"<ul><li>a</li><li>b</li></ul>after", ">* a\n>* b\n\nafter"},
      {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", ">* a\n>>* b\n>* c"},
      {"<ol><li>one<li>two</ol>", "># 1. one\n># 2. two"},
      {"<ul><li>a<br>more</ul>", ">* a\n>more"},
      {"<p>a</p><li>stray item", "a\n\n>* stray item"},
      // Links, white space, entities.
      {"<a href=\"http://x/?a>b\">site</a> here", "site here"},
      {"  a \r\n\t b  ", "a b"},
      {"&lt;b&gt; &amp; &quot;q&quot; &#65;&#x42;&#x63", "<b> & \"q\" ABc"},
      {"R&D &foo; &#; &ampx", "R&D &foo; &#; &ampx"},
      {"&#0;&#1114112;", "??"},
      {"a&#10;&#13;&#9;b&#1;c<pre>d&#10;e</pre>", "a bc\n\nd\ne"},
      // What a browser never shows.
      {"<style>b{color:red}</style>Hi", "Hi"},
      {"<script>if (a<b) x('</b>')</script>Hi <SCRIPT type=x>y</Script >there", "Hi there"},
      {"<title>T</title><!-- <b>no</b> -->yes<!DOCTYPE html><?xml x?>", "yes"},
      // Broken markup.
      {"a < b", "a < b"},
      {"x <b", "x"},
      {"</b>stray <b>open", "stray {b:open}"},
      {"a<style>never closed", "a"},
      {"a<!-- never closed", "a"},
      {"<averyveryverylongtagname>text</averyveryverylongtagname>", "text"},
      {"a<br>\r\n<br>\r\n", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.html), c.shown) << c.html;
}

// Entities beyond ASCII come out in the ANSI code page.
TEST(HtmlRichText, EntitiesInTheAnsiCodePage) {
  char nbsp[8], euro[8];
  ASSERT_TRUE(platform::WideToAnsi(u"\u00A0", nbsp, sizeof nbsp));
  ASSERT_TRUE(platform::WideToAnsi(u"\u20AC", euro, sizeof euro));
  EXPECT_EQ(Render("a&nbsp;&nbsp;b"), std::string("a") + nbsp + nbsp + "b");
  EXPECT_EQ(Render("&#8364;&euro;&#x20ac;"), std::string(euro) + euro + euro);
}

TEST(HtmlRichText, TheDefaultStartText) {
  char text[8192];
  testing::FakeUi frontEnd;
  FileAccess files;
  const vnk::Run run(frontEnd, files);
  BuildDefaultStartText(run, text, sizeof text);
  EXPECT_EQ(Render(text),
            ">* Press {b:Install} button to start extraction.\n>\n>\n"
            ">* Use {b:Browse} button to select the destination folder from the folders tree. It can be also "
            "entered manually.\n>\n>\n"
            ">* If the destination folder does not exist, it will be created automatically before extraction.");
}

}  // namespace
}  // namespace vnk
