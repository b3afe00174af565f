#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script_lines.h"
#include "base/strings.h"
#include "platform/platform.h"
#include "support/memory.h"

namespace vnk {
namespace {

struct ReadLine {
  std::string keyword;
  std::string value;
  bool hadEquals;
};

// Every line of `script`, split the way the interpreter reads them.
std::vector<ReadLine> ReadAllLines(const char* script) {
  std::vector<ReadLine> lines;
  char line[kScriptLineSize];
  char value[kScriptLineSize];
  bool hadEquals;
  for (const char* p = script; (p = ReadScriptLine(p, line, value, &hadEquals));) lines.push_back({line, value, hadEquals});
  return lines;
}

TEST(ScriptLines, LineEndsAndTheFirstEqualsSign) {
  auto lines = ReadAllLines("Path=a=b\nTitle =x\r\nText\rXSilent=1\r");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].keyword, "Path");
  EXPECT_EQ(lines[0].value, "a=b");  // later "=" stay in the value
  EXPECT_EQ(lines[1].keyword, "Title ");  // spaces are kept: this keyword matches nothing
  EXPECT_EQ(lines[1].value, "x");
  EXPECT_EQ(lines[2].keyword, "Text");
  EXPECT_FALSE(lines[2].hadEquals);
  // A CR takes the character after it, whatever it is: the X is gone.
  EXPECT_EQ(lines[3].keyword, "Silent");
  EXPECT_EQ(lines[3].value, "1");
}

TEST(ScriptLines, NoTextAndTheEndGiveNoLine) {
  char line[kScriptLineSize] = "untouched";
  EXPECT_EQ(ReadScriptLine(nullptr, line, nullptr, nullptr), nullptr);
  EXPECT_EQ(ReadScriptLine("", line, nullptr, nullptr), nullptr);
  EXPECT_STREQ(line, "untouched");
  EXPECT_TRUE(ReadAllLines("\n\n").size() == 2 && ReadAllLines("\n\n")[1].keyword.empty());
}

TEST(ScriptLines, WithoutAValueBufferTheEqualsSignStaysInTheLine) {
  char line[kScriptLineSize];
  ReadScriptLine("a=b=c\n", line, nullptr, nullptr);
  EXPECT_STREQ(line, "a=b=c");
}

TEST(ScriptLines, EnvironmentVariablesInValuesAreExpanded) {
  platform::SetEnvironmentValue("VNK_SCRIPT_TEST", "C:\\Temp");
  auto lines = ReadAllLines("Path=%VNK_SCRIPT_TEST%\\Tool\nX%VNK_SCRIPT_TEST%=%VNK_UNSET_NAME%");
  EXPECT_EQ(lines[0].value, "C:\\Temp\\Tool");
  EXPECT_EQ(lines[1].keyword, "X%VNK_SCRIPT_TEST%");  // keywords are not expanded
  EXPECT_EQ(lines[1].value, "%VNK_UNSET_NAME%");      // unknown names stay
}

TEST(ScriptLines, OverlongLinesAndValuesAreCutNotOverrun) {
  std::string script = "Text=" + std::string(10000, 'v') + "\nTitle=t";
  auto lines = ReadAllLines(script.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value.size(), kScriptLineSize - 1 - 4);  // the line buffer held "Text" too
  EXPECT_EQ(lines[1].value, "t");

  platform::SetEnvironmentValue("VNK_SCRIPT_LONG", std::string(3000, 'e').c_str());
  lines = ReadAllLines("Path=%VNK_SCRIPT_LONG%%VNK_SCRIPT_LONG%");
  EXPECT_EQ(lines[0].value.size(), kScriptLineSize - 1);
}

std::string Block(const char* text) {
  char* block = ReadTextBlock(text);
  std::string result = block;
  FreeMemory(block);
  return result;
}

TEST(ScriptLines, TextBlocks) {
  struct Case {
    const char* text;
    const char* block;
  } cases[] = {
      {"{\nLine one\nLine two   \n}\nTitle=x", "Line one\r\nLine two\r\n"},
      {"{\r\n{\r\nA=1\r\n}", "A=1\r\n"},  // every "{" before the first line goes; "=" stays
      {"First\n{\nSecond\n}", "First\r\n{\r\nSecond\r\n"},
      {"{\nno end\nat all", "no end\r\nat all\r\n"},
      {"{\n}\nafter", ""},
      {"}", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Block(c.text), c.block) << c.text;
}

TEST(ScriptLines, TextBlocksAreCutAt65535Bytes) {
  std::string line(1000, 'x');
  std::string text;
  for (int i = 0; i < 100; i++) text += line + "\n";
  EXPECT_EQ(Block(text.c_str()).size(), kTextBlockSize - 1);
}

std::vector<std::string> Fields(const char* value) {
  std::vector<std::string> fields;
  char field[kScriptLineSize];
  for (const char* p = value; (p = SplitField(p, field));) {
    fields.push_back(field);
    if (!*p) break;
  }
  return fields;
}

TEST(ScriptLines, FieldsAndQuotes) {
  using V = std::vector<std::string>;
  struct Case {
    const char* value;
    V fields;
  } cases[] = {
      {"a,b,c", V{"a", "b", "c"}},
      {"a,  \tb", V{"a", "b"}},                      // blanks after a comma are skipped
      {"a ,b", V{"a ", "b"}},                        // but not before it
      {"\"Extract, now?\",Setup", V{"Extract, now?", "Setup"}},
      {"say \"\"hi\"\"", V{"say \"hi\""}},           // a pair is one literal quote
      {"\"\",x", V{"", "x"}},                        // "" alone is an empty field
      {"\"\"", V{""}},
      {"a\"b", V{"a\"b"}},                           // a lone quote is an ordinary character
      {"\"C:\\My Tool\\t.exe\" -x,D", V{"C:\\My Tool\\t.exe -x", "D"}},
      {"a,", V{"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.value), c.fields) << c.value;

  char field[kScriptLineSize] = "old";
  EXPECT_EQ(SplitField(nullptr, field), nullptr);
  EXPECT_STREQ(field, "");
  EXPECT_EQ(SplitField("", field), nullptr);
  // The last field returns the end of the text: the next call gives an empty field.
  const char* end = SplitField("x", field);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(SplitField(end, field), nullptr);
}

TEST(ScriptLines, Unescape) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Line one\\nLine two", "Line one\nLine two"},
      {"a\\\\nb", "a\\nb"},  // an escaped backslash does not start \n
      {"C:\\Tool", "C:\\Tool"},
      {"end\\", "end\\"},
  };
  for (const Case& c : cases) {
    char text[64];
    CopyString(text, c.in, sizeof text);
    UnescapeText(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace vnk
