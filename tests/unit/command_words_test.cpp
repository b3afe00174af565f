/*
 * Checks that SplitCommandWords breaks a command line into words by the quote and backslash rules
 * that the cases below spell out, and that AppendCommandWord builds a line that splits back into
 * the same words. Split is the shared helper: it gives the splitter a buffer and a 16-entry
 * pointer array, then copies the words out as strings.
 */
#include "base/command_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vnk {
namespace {

std::vector<std::string> Split(const char* text) {
  // The words are written into this buffer and words[] points into it, so they are copied into
  // strings before the buffer goes out of scope.
  std::vector<char> buffer(std::strlen(text) + 1);
  char* words[16];
  // When there are more than 16 words the count is -1, and the loop below then adds nothing.
  int count = SplitCommandWords(text, buffer.data(), words, 16);
  std::vector<std::string> result;
  for (int i = 0; i < count; i++) result.push_back(words[i]);
  return result;
}

TEST(CommandWords, SplitsLikeTheStartupCodeOfWindowsPrograms) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"/silent /s", {"/silent", "/s"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"C:\\Program Files\\x\" -y", {"C:\\Program Files\\x", "-y"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      // Backslashes are literal unless a quote follows them.
      {"C:\\dir\\ x\\\\y", {"C:\\dir\\", "x\\\\y"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
  };
  // Streaming the input text names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.words) << c.text;
}

TEST(CommandWords, RefusesMoreWordsThanRoom) {
  char buffer[16];
  char* words[2];
  // Three words with room for two give -1, while two words with room for two give exactly 2.
  EXPECT_EQ(SplitCommandWords("a b c", buffer, words, 2), -1);
  EXPECT_EQ(SplitCommandWords("a b", buffer, words, 2), 2);
}

TEST(CommandWords, JoinedWordsComeApartAsTheyWere) {
  const std::vector<std::string> words = {"plain", "two words", "", "quote\"inside", "tail\\", "C:\\dir\\",
                                          "back\\\\\"slash", "tab\there"};
  char line[256] = {};
  // Each word gets whatever quoting it needs, so empty words, spaces, tabs, quotes and trailing
  // backslashes all come back unchanged from Split.
  for (const std::string& word : words) ASSERT_TRUE(AppendCommandWord(line, sizeof line, word.c_str()));
  EXPECT_EQ(Split(line), words) << line;
}

TEST(CommandWords, AWordThatDoesNotFitLeavesTheLineAsItWas) {
  char line[12] = "abc";
  // Adding " defghijk" to "abc" needs 3 + 1 + 8 + 1 = 13 bytes, one more than the 12 available.
  EXPECT_FALSE(AppendCommandWord(line, sizeof line, "defghijk"));
  EXPECT_STREQ(line, "abc");
  // " defghij" needs exactly 12 bytes, terminator included, so it fits.
  EXPECT_TRUE(AppendCommandWord(line, sizeof line, "defghij"));
  EXPECT_STREQ(line, "abc defghij");
}

}  // namespace
}  // namespace vnk
