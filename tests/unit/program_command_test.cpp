/*
 * Checks how a script's program command is split into a program and its parameters, how the
 * module's command-line tail is added to it, and how long to pause after a program. It also checks
 * how a program is resolved against the current folder and, outside Windows, how files are made
 * runnable and started. The split and tail tests copy their text into buffers of kScriptLineSize,
 * since SplitProgramCommand and AppendCommandTail work on a writable buffer in place.
 * ProgramInFolderTest runs each test inside a fresh test folder, so relative names such as
 * "tool.exe" are looked up there. The start tests run shell scripts that write down what they
 * received, then compare that record with what was passed in.
 */
#include "app/program_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/command_line.h"
#include "platform/platform.h"
#include "support/file_access.h"
#include "test_folder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#endif

namespace vnk {
namespace {

using testing::TestFolder;

// The file system, unconfined.
FileAccess files;

// Holds the two halves as strings, so they remain after the buffer and the ProgramCommand inside
// SplitCommand are gone.
struct Split {
  std::string program;
  std::string parameters;
};

// A failed split is reported with its text, but whatever the result holds is still returned, so
// the case's own comparisons show what went wrong. The slash rule is on by default, as the
// Windows-style cases expect.
Split SplitCommand(const char* text, bool slashStartsParameters = true) {
  char command[kScriptLineSize];
  CopyString(command, text, sizeof command);
  ProgramCommand result;
  EXPECT_TRUE(SplitProgramCommand(command, slashStartsParameters, &result)) << text;
  return {result.program, result.parameters};
}

// A slash right after an unquoted name starts the parameters, as "setup.exe/x" giving "/x" shows.
// Only the one space that ends the program is removed: "setup.exe  -a" keeps " -a". After a
// closing quote nothing is removed, so " -x" keeps its space. An empty command gives an empty
// program and empty parameters.
TEST(ProgramCommand, SplitsTheProgramFromItsParameters) {
  struct Case {
    const char* command;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"setup.exe", "setup.exe", ""},
      {"setup.exe /silent /s", "setup.exe", "/silent /s"},
      {"setup.exe/x", "setup.exe", "/x"},
      {"setup.exe  -a", "setup.exe", " -a"},
      // A quoted program ends at its closing quote, which ends it like a space.
      {"\"C:\\Program Files\\Tool\\setup.exe\" -x", "C:\\Program Files\\Tool\\setup.exe", " -x"},
      {"\"C:\\My Tool\\setup.exe\"/x", "C:\\My Tool\\setup.exe", "/x"},
      {"\"C:\\My Tool\\setup.exe\"", "C:\\My Tool\\setup.exe", ""},
      // Without a closing quote all the rest is the program.
      {"\"C:\\My Tool\\setup.exe -x", "C:\\My Tool\\setup.exe -x", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    Split split = SplitCommand(c.command);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.parameters, c.parameters) << c.command;
  }
}

// With the slash rule off, a slash belongs to the name, as in POSIX paths, and only a space ends
// the program. The slash inside "--prefix=/opt" stays in the parameters.
TEST(ProgramCommand, WithoutTheSlashRuleFoldersStayInTheProgram) {
  Split split = SplitCommand("bin/setup.sh --prefix=/opt", false);
  EXPECT_EQ(split.program, "bin/setup.sh");
  EXPECT_EQ(split.parameters, "--prefix=/opt");
  EXPECT_EQ(SplitCommand("./setup.sh", false).program, "./setup.sh");
}

// A program name of kNameBufferSize letters with no space to end it is refused, not cut short to
// fit.
TEST(ProgramCommand, ProgramLongerThanItsBufferIsNotRun) {
  char command[kScriptLineSize];
  std::string longName(kNameBufferSize, 'a');
  CopyString(command, longName.c_str(), sizeof command);
  ProgramCommand result;
  EXPECT_FALSE(SplitProgramCommand(command, true, &result));
}

// The module started with "/s" and the script's Setup=setup.exe /silent: the
// switch reaches the setup program after the script's own parameters.
TEST(ProgramCommand, SilentSwitchReachesTheSetupProgram) {
  // ExamineCommandLine finds "/s" after the quoted module path, sets silentSwitch and keeps the
  // switch in commandTail. Appending that tail gives "setup.exe /silent /s", which splits at its
  // first space into "setup.exe" and "/silent /s".
  CommandLineInfo info = ExamineCommandLine("\"C:\\Downloads\\installer.exe\" /s");
  ASSERT_TRUE(info.silentSwitch);
  char command[kScriptLineSize] = "setup.exe /silent";
  ASSERT_TRUE(AppendCommandTail(command, sizeof command, info.commandTail));
  ProgramCommand result;
  ASSERT_TRUE(SplitProgramCommand(command, true, &result));
  EXPECT_STREQ(result.program, "setup.exe");
  EXPECT_STREQ(result.parameters, "/silent /s");
}

// Exactly one space joins the command and the tail. A tail that already starts with a space is
// added as it is, one without gets a space first, and an empty tail leaves the command unchanged.
// Quotes and slashes inside the tail are copied as they stand.
TEST(ProgramCommand, AppendsTheTailAfterOneSpace) {
  struct Case {
    const char* command;
    const char* tail;
    const char* result;
  } cases[] = {
      {"setup.exe", "", "setup.exe"},
      {"setup.exe", " /s", "setup.exe /s"},
      {"setup.exe", "/s", "setup.exe /s"},
      {"setup.exe -a", " a \"b /s\" c", "setup.exe -a a \"b /s\" c"},
  };
  for (const Case& c : cases) {
    char command[kScriptLineSize];
    CopyString(command, c.command, sizeof command);
    EXPECT_TRUE(AppendCommandTail(command, sizeof command, c.tail));
    EXPECT_STREQ(command, c.result);
  }
}

// The 18-byte buffer holds 17 characters and the null. "setup.exe" has 9, so " /dir=C:\\x" (10
// more, 19 in all) is refused and the command stays as it was. " /dir=C:" (8 more, exactly 17)
// fits.
TEST(ProgramCommand, ATailThatDoesNotFitIsNotCutShort) {
  char command[18] = "setup.exe";
  EXPECT_FALSE(AppendCommandTail(command, sizeof command, " /dir=C:\\x"));
  EXPECT_STREQ(command, "setup.exe");
  EXPECT_TRUE(AppendCommandTail(command, sizeof command, " /dir=C:"));
  EXPECT_STREQ(command, "setup.exe /dir=C:");
}

// An ".exe" name gets no pause whatever the other two arguments, and its case does not matter.
// "readme.txt" gets 1000 or 7000 depending on the third argument. A ".bat" name gets 200 either
// way, and an ".inf" name gets 1000.
TEST(ProgramCommand, PausesOnlyAfterDocuments) {
  EXPECT_EQ(PauseAfterProgram("C:\\dest\\setup.exe", false, true), 0u);
  EXPECT_EQ(PauseAfterProgram("C:\\dest\\SETUP.EXE", true, false), 0u);
  EXPECT_EQ(PauseAfterProgram("readme.txt", false, false), 1000u);
  EXPECT_EQ(PauseAfterProgram("readme.txt", false, true), 7000u);
  EXPECT_EQ(PauseAfterProgram("prep.bat", true, false), 200u);
  EXPECT_EQ(PauseAfterProgram("prep.bat", true, true), 200u);
  EXPECT_EQ(PauseAfterProgram("install.inf", false, false), 1000u);
}

// SetUp saves the current folder and moves into the test folder. TearDown moves back, so the
// change does not carry over to later tests in the same process.
class ProgramInFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path().c_str()));
  }
  void TearDown() override { platform::SetCurrentFolder(start_); }

  // ResolveProgram on the program of `text`.
  bool Resolve(const char* text, bool isPresetup, ProgramCommand* result) {
    // The name is resolved only when the split succeeds. command_ is a member, so the text lives
    // as long as the fixture and not just for this call.
    CopyString(command_, text, sizeof command_);
    return SplitProgramCommand(command_, true, result) && ResolveProgram(result, isPresetup);
  }

  TestFolder folder_;
  char start_[kNameBufferSize];
  char command_[kScriptLineSize];
};

TEST_F(ProgramInFolderTest, AnExistingProgramGetsItsFullPath) {
  TestFolder::Write(folder_ / "tool.exe", "MZ");
  ProgramCommand result;
  ASSERT_TRUE(Resolve("tool.exe -a", false, &result));
  char expected[kNameBufferSize];
  // The expected value is the relative name made absolute against the current folder, which is the
  // test folder. A plain program gets no verb.
  ASSERT_TRUE(platform::NameFullPath("tool.exe", expected, sizeof expected));
  EXPECT_STREQ(result.program, expected);
  EXPECT_EQ(result.verb, nullptr);
  // A program that is not there is passed on as written (the system may
  // find it elsewhere).
  ASSERT_TRUE(Resolve("notepad.exe", false, &result));
  EXPECT_STREQ(result.program, "notepad.exe");
}

TEST_F(ProgramInFolderTest, SetupInformationFilesAreInstalled) {
  ProgramCommand result;
  // The name is in upper case and no such file exists, yet it still gets the verb "Install".
  ASSERT_TRUE(Resolve("driver.INF", false, &result));
  EXPECT_STREQ(result.verb, "Install");
}

TEST_F(ProgramInFolderTest, MissingPresetupProgramRunsNothing) {
  ProgramCommand result;
  // For a presetup program, a name that matches no file makes ResolveProgram fail. When "prep.exe"
  // exists, "prep" resolves, but the program keeps its written form and is not turned into a full
  // path.
  EXPECT_FALSE(Resolve("missing", true, &result));
  // With only its ".exe" there it runs, under the name as written.
  TestFolder::Write(folder_ / "prep.exe", "MZ");
  ASSERT_TRUE(Resolve("prep /q", true, &result));
  EXPECT_STREQ(result.program, "prep");
  EXPECT_STREQ(result.parameters, "/q");
}

#ifndef _WIN32
// Looks only at the owner's execute bit, and gives false when stat fails.
bool IsExecutable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
}

// A "#!" script and a file that starts with the ELF header become executable. A text file whose
// first byte is '#' does not, and a name that does not exist is passed without stopping the test.
// A file outside the current folder stays as it was.
TEST_F(ProgramInFolderTest, ProgramFilesOfTheDestinationBecomeRunnable) {
  TestFolder::Write(folder_ / "setup.sh", "#!/bin/sh\nexit 0\n");
  TestFolder::Write(folder_ / "tool", std::string("\x7f" "ELF\x02\x01", 6));
  TestFolder::Write(folder_ / "readme.txt", "#not a script\n");
  for (const char* name : {"setup.sh", "tool", "readme.txt", "missing"}) MakeRunnable(files, (folder_ / name).c_str());
  EXPECT_TRUE(IsExecutable(folder_ / "setup.sh"));
  EXPECT_TRUE(IsExecutable(folder_ / "tool"));
  EXPECT_FALSE(IsExecutable(folder_ / "readme.txt"));
  TestFolder elsewhere;
  TestFolder::Write(elsewhere / "other.sh", "#!/bin/sh\n");
  MakeRunnable(files, (elsewhere / "other.sh").c_str());
  EXPECT_FALSE(IsExecutable(elsewhere / "other.sh"));
  // Nor through the archive's symbolic links, which may point anywhere.
  std::filesystem::create_symlink(elsewhere / "other.sh", folder_ / "link.sh");
  // link.sh points at the outside file, and "linked" points at the outside folder. Going through
  // either of them still leaves the outside file without its execute bit.
  std::filesystem::create_directory_symlink(elsewhere.path(), folder_ / "linked");
  MakeRunnable(files, "link.sh");
  MakeRunnable(files, "linked/other.sh");
  EXPECT_FALSE(IsExecutable(elsewhere / "other.sh"));
}

// The program runs without a shell, in the current folder, with the words
// of its parameters as its arguments; its end is waited for.
TEST_F(ProgramInFolderTest, StartsTheProgramDirectlyAndWaitsForIt) {
  // The script sleeps one second before it writes, so the record exists only if WaitForProgram
  // really waited for the end. The parameters "a \"b c\" $HOME;x `id`" come out as [a], [b c],
  // [$HOME;x] and [`id`]. Double quotes group words, while $, ; and backquotes reach the program
  // literally. The first line is pwd, which is compared with the folder as GetCurrentFolder names
  // it.
  TestFolder::Write(folder_ / "record.sh",
                    "#!/bin/sh\nsleep 1\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > recorded.txt\nexit 7\n");
  const std::string program = folder_ / "record.sh";
  MakeRunnable(files, program.c_str());
  platform::ProgramRequest request{program.c_str(), "a \"b c\" $HOME;x `id`", nullptr, false};
  platform::ProcessId process = platform::kNoProcess;
  ASSERT_TRUE(platform::StartProgram(request, &process));
  EXPECT_EQ(platform::WaitForProgram(process, nullptr), 7) << "its exit code";
  platform::ReleaseProgram(process);
  char current[kNameBufferSize];
  ASSERT_TRUE(platform::GetCurrentFolder(current, sizeof current));
  EXPECT_EQ(TestFolder::Contents(folder_ / "recorded.txt"),
            std::string(current) + "\n[a]\n[b c]\n[$HOME;x]\n[`id`]\n");
  // One that a signal ends has the code a shell gives it.
  TestFolder::Write(folder_ / "killed.sh", "#!/bin/sh\nkill -TERM $$\n");
  const std::string killed = folder_ / "killed.sh";
  MakeRunnable(files, killed.c_str());
  platform::ProgramRequest killedRequest{killed.c_str(), "", nullptr, false};
  ASSERT_TRUE(platform::StartProgram(killedRequest, &process));
  // The script sends SIGTERM to itself. The code expected is 128 plus its signal number 15, as
  // POSIX shells report such an end.
  EXPECT_EQ(platform::WaitForProgram(process, nullptr), 128 + 15);
}

// A tool that ignores SIGPIPE for itself does not hand that on: a program
// it starts writes into a closed pipe and ends, as under a shell.
TEST_F(ProgramInFolderTest, TheProgramGetsTheStandardSignalActions) {
  // The Linux /proc status line SigIgn is a hexadecimal mask in which bit n-1 stands for signal n.
  // The tool ignores SIGPIPE only around StartProgram and restores the previous action at once, so
  // the rest of the test process keeps its own handling.
  TestFolder::Write(folder_ / "signals.sh", "#!/bin/sh\ngrep SigIgn /proc/$$/status > ignored.txt\n");
  const std::string program = folder_ / "signals.sh";
  MakeRunnable(files, program.c_str());
  platform::ProgramRequest request{program.c_str(), "", nullptr, false};
  platform::ProcessId process = platform::kNoProcess;
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  const bool started = platform::StartProgram(request, &process);
  signal(SIGPIPE, previous);
  ASSERT_TRUE(started);
  platform::WaitForProgram(process, nullptr);
  const std::string line = TestFolder::Contents(folder_ / "ignored.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // substr(7) skips "SigIgn:", and stoull skips the tab that follows it before reading the
  // hexadecimal digits.
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

// A path that does not exist and a text file without the execute bit both make StartProgram return
// false, and process is left as kNoProcess.
TEST_F(ProgramInFolderTest, AProgramThatCannotBeStartedIsReported) {
  TestFolder::Write(folder_ / "document.txt", "text");
  const std::string missingPath = folder_ / "missing";
  const std::string documentPath = folder_ / "document.txt";
  platform::ProcessId process = platform::kNoProcess;
  platform::ProgramRequest missing{missingPath.c_str(), "", nullptr, false};
  EXPECT_FALSE(platform::StartProgram(missing, &process));
  platform::ProgramRequest document{documentPath.c_str(), "", nullptr, false};
  EXPECT_FALSE(platform::StartProgram(document, &process));
  EXPECT_EQ(process, platform::kNoProcess);
}
#endif

}  // namespace
}  // namespace vnk
