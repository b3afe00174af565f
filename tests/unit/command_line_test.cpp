#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/command_line.h"

namespace vnk {
namespace {

struct CommandLineCase {
  const char* line;
  bool silent;
  const char* tail;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, FindsSilentSwitchAndTail) {
  const CommandLineCase& c = GetParam();
  CommandLineInfo info = ExamineCommandLine(c.line);
  EXPECT_EQ(info.silentSwitch, c.silent) << c.line;
  EXPECT_STREQ(info.commandTail, c.tail) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(
        // Switches that select silent mode. They stay in the tail, so that
        // started programs get them too, and so does what follows them.
        CommandLineCase{"setup.exe -s", true, " -s"},
        CommandLineCase{"setup.exe /s", true, " /s"},
        CommandLineCase{"setup.exe /S", true, " /S"},
        CommandLineCase{"setup.exe/s", true, "/s"},
        CommandLineCase{"\"C:\\My Files\\setup.exe\" -s", true, " -s"},
        CommandLineCase{"setup.exe -S extra", true, " -S extra"},
        // Something before the switch keeps the whole tail, switch included.
        CommandLineCase{"setup.exe a -s", true, " a -s"},
        CommandLineCase{"setup.exe a/s", true, " a/s"},
        // Switch look-alikes.
        CommandLineCase{"setup.exe x-s", false, " x-s"},
        CommandLineCase{"setup.exe /silent", false, " /silent"},
        CommandLineCase{"setup.exe -sx", false, " -sx"},
        CommandLineCase{"setup.exe \"-s\"", false, " \"-s\""},
        // A switch inside quotes is not one, and the tail is passed on whole.
        CommandLineCase{"setup.exe a \"b /s\" c", false, " a \"b /s\" c"},
        // An unclosed quote around the program name: the line is ignored.
        CommandLineCase{"\"setup.exe -s", false, ""},
        // A tail of spaces only is emptied; no tail at all stays empty.
        CommandLineCase{"setup.exe    ", false, ""},
        CommandLineCase{"setup.exe", false, ""},
        CommandLineCase{"\"setup.exe\"", false, ""},
        // An unquoted path with a space: the tail starts at that space.
        CommandLineCase{"C:\\Program Files\\setup.exe -s", true, " Files\\setup.exe -s"},
        CommandLineCase{"C:\\Program Files\\setup.exe", false, " Files\\setup.exe"}));

TEST(CommandLine, TailIsCutToItsBuffer) {
  std::string line = "setup.exe " + std::string(3000, 'a');
  CommandLineInfo info = ExamineCommandLine(line.c_str());
  EXPECT_EQ(std::strlen(info.commandTail), kNameBufferSize - 1);
}

}  // namespace
}  // namespace vnk
