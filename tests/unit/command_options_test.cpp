// The tools' one command-line parser: GNU forms, and the rule that an
// option whose value is optional never takes the next word.
#include "command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vnk::cli {
namespace {

enum { kQuiet, kForce, kMethod, kPassword, kOutput, kList, kMethods };

// "methods" stands before "method", which is the start of it: the whole
// name still wins.
const std::vector<OptionDefinition> kDefinitions = {
    {kQuiet, 'q', "quiet", OptionValue::None},      {kForce, 'f', "force", OptionValue::None},
    {kMethods, 0, "methods", OptionValue::None},
    {kMethod, 'm', "method", OptionValue::Required}, {kPassword, 'p', "password", OptionValue::Optional},
    {kOutput, 'o', "output", OptionValue::Required}, {kList, 0, "list", OptionValue::None},
};

// The command line as "id=value" (or "id" without a value) for options,
// then "| operands", then "-- after".
std::string Read(std::vector<std::string> words, std::string* error = nullptr) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(&word[0]);
  ParsedCommandLine parsed;
  std::string message;
  if (!ParseCommandLine(pointers.data(), static_cast<int>(pointers.size()), kDefinitions, parsed, message)) {
    if (error) *error = message;
    return "error";
  }
  std::string shown;
  for (const GivenOption& option : parsed.options) {
    shown += std::to_string(option.id) + (option.value ? "=" + std::string(option.value) : "") + " ";
  }
  shown += "|";
  for (char* operand : parsed.operands) shown += std::string(" ") + operand;
  if (parsed.sawDashes) {
    shown += " --";
    for (char* word : parsed.afterDashes) shown += std::string(" ") + word;
  }
  return shown;
}

TEST(CommandOptions, GnuForms) {
  struct Case {
    std::vector<std::string> words;
    const char* expected;
  } cases[] = {
      // The fault this parser mends: -p never swallows the archive's name.
      {{"-q", "-p", "out.vnk", "f1", "f2"}, "0 3 | out.vnk f1 f2"},
      {{"-psecret", "a.vnk"}, "3=secret | a.vnk"},
      {{"--password=secret", "a.vnk"}, "3=secret | a.vnk"},
      {{"--password", "a.vnk"}, "3 | a.vnk"},
      {{"--password="}, "3= |"},
      {{"-qf", "a"}, "0 1 | a"},
      {{"-qfp"}, "0 1 3 |"},
      {{"-qfpsecret"}, "0 1 3=secret |"},
      {{"-mbest", "a"}, "2=best | a"},
      {{"-m", "best", "a"}, "2=best | a"},
      {{"-qmbest"}, "0 2=best |"},
      {{"--method=best"}, "2=best |"},
      {{"--method", "best"}, "2=best |"},
      {{"--method", "-q"}, "2=-q |"},  // a required value may start with "-"
      {{"a", "-q", "b"}, "0 | a b"},
      {{"-", "-q"}, "0 | -"},
      {{"-q", "--", "-f", "--list"}, "0 | -- -f --list"},
      {{"--list"}, "5 |"},
      {{"-o", "dir", "--output=other"}, "4=dir 4=other |"},
      // Long names abbreviated to a start that no other shares; a whole
      // name wins over a longer one it starts.
      {{"--qu", "--out=dir", "--out", "d2", "--l"}, "0 4=dir 4=d2 5 |"},
      {{"--method", "best", "--methods"}, "2=best 6 |"},
      {{"--", "--qu"}, "| -- --qu"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& word : c.words) joined += word + " ";
    EXPECT_EQ(Read(c.words), c.expected) << joined;
  }
}

TEST(CommandOptions, Refusals) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-qx"}, "unknown option -x"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"-m"}, "-m needs a value"},
      {{"a", "--method"}, "--method needs a value"},
      {{"--list=1"}, "--list takes no value"},
      {{"--meth=best"}, "ambiguous option --meth (--methods, --method)"},
      {{"--qu=1"}, "--quiet takes no value"},
      {{"--outputs"}, "unknown option --outputs"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Read(c.words, &error), "error") << c.message;
    EXPECT_EQ(error, c.message);
  }
}

// A value is handed back where it stands, so that a password can be wiped
// in the caller's own words.
TEST(CommandOptions, ValuesPointIntoTheWords) {
  std::string word = "-psecret";
  char* words[] = {&word[0]};
  ParsedCommandLine parsed;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(words, 1, kDefinitions, parsed, error));
  ASSERT_EQ(parsed.options.size(), 1u);
  EXPECT_EQ(parsed.options[0].value, &word[2]);
  EXPECT_EQ(parsed.options[0].spelled, "-p");
}

}  // namespace
}  // namespace vnk::cli
