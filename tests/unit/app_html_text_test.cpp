#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/html_text.h"
#include "platform/platform.h"

namespace vnk {
namespace {

TEST(HtmlText, WhatCountsAsHtml) {
  const std::string near = "<" + std::string(18, '/') + ">";  // ">" 19 characters after "<"
  const std::string far = "<" + std::string(19, '/') + ">";   // 20 characters after: too far
  struct Case {
    const char* text;
    bool html;
  } cases[] = {
      {"plain <b>bold</b>", true},
      {"</a>", true},
      {"< / >", false},  // "<" followed by a space
      {"a < b and c > d", false},
      {"</", false},
      {near.c_str(), true},
      {far.c_str(), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHtmlText(c.text), c.html) << c.text;
}

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

std::string ToHtml(const std::string& plain) {
  std::vector<char> buffer(HtmlBufferSize(plain.size()));
  std::copy(plain.begin(), plain.end(), buffer.begin());
  EXPECT_TRUE(PlainToHtml(buffer.data()));
  return buffer.data();
}

TEST(HtmlText, PlainToHtml) {
  struct Case {
    const char* plain;
    const char* html;  // after the style line
  } cases[] = {
      {"two  spaces", "two &nbsp;spaces"},
      {"three   spaces", "three &nbsp;&nbsp;spaces"},
      {"a\r\nb", "a\r\nb"},                   // a single line break is kept as it is
      {"a\r\n\r\nb", "a<br>b"},
      {"a\r\n\r\n\r\nb", "a<br><br>b"},
      {" lead", " lead"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToHtml(c.plain), kStyle + c.html) << c.plain;
}

TEST(HtmlText, TheWorstCaseFitsItsBuffer) {
  std::string spaces(1000, ' ');
  EXPECT_EQ(ToHtml(spaces).size(), kStyle.size() + 1 + 999 * 6);
}

std::string ToPlain(const char* html) {
  char* plain = HtmlToPlain(html);
  std::string result = plain;
  platform::HeapRelease(plain);
  return result;
}

TEST(HtmlText, HtmlToPlain) {
  struct Case {
    const char* html;
    const char* plain;
  } cases[] = {
      {"<b>Bold</b> text", "Bold text"},
      {"one</p>two</P>three", "one\r\n\r\ntwo\r\n\r\nthree"},
      {"a<br>b<BR>c", "a\r\nb\r\nc"},
      {"<style>b{x:1}</style>Hi</b>", "Hi"},
      {"<STYLE>b{x:1}</Style>Hi</b>", "Hi"},
      {"a&nbsp;b</b>", "ab"},
      {"a&amp;b&lt;c</b>", "abc"},
      // After a ";" the count goes on from there: a later ";" within reach
      // joins the entity, one right after it does not.
      {"x&a;bcd;e</b>", "xe"},
      {"x&a;;c</b>", "x;c"},
      {"R&D without an end</b>", "R&D without an end"},
      {"a&0123456789012345678;b</b>", "a&0123456789012345678;b"},  // ";" 20 bytes after "&"
      {"a&012345678901234567;b</b>", "ab"},
      {"line\r\nbreaks\nbecome spaces</b>", "line breaks become spaces"},
      {"many     spaces", "many spaces"},
      {"plain\r\nkeeps\r\nbreaks", "plain\r\nkeeps\r\nbreaks"},
      {"plain &amp; stays", "plain &amp; stays"},
      {"<unclosed", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPlain(c.html), c.plain) << c.html;
}

TEST(HtmlText, AnEntityAtTheEndIsNotReadPast) {
  // After the ";" the scan's count would reach beyond the terminator, into
  // bytes that must not become part of the text.
  const char text[] = "a</b>&b;\0;;;;;;;;xyz................................................";
  EXPECT_EQ(ToPlain(text), "a");
}

TEST(HtmlText, ThePlainRenderingOfPlainText) {
  // What the text area shows for a plain start text: made HTML, then plain.
  std::string html = ToHtml("Hello  world\r\nsecond\r\n\r\n\r\nlast");
  EXPECT_EQ(ToPlain(html.c_str()), "Hello world second\r\n\r\nlast");
}

TEST(HtmlText, TheDefaultStartTextRendersAsText) {
  const char* text =
      " <ul><li>Press <b>Install</b> button to start extraction.</li><br><br> <li>Use <b>Browse</b> "
      "button";
  EXPECT_EQ(ToPlain(text), " Press Install button to start extraction.\r\n\r\n Use Browse button");
}

}  // namespace
}  // namespace vnk
