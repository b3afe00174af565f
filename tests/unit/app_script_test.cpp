/*
 * These tests drive RunScript over short script texts, one pass at a time, against a RecordingHost
 * that logs every dialog or system call and answers reads from its own fields. ScriptTest pairs
 * that host with the engine fixture's shell and run state. RunStartPasses replays the start
 * dialog's first four passes in order, so a later pass sees the settings an earlier one left. Host
 * records build up across RunScript calls, so cases assign a fresh host or call the fixture's
 * reset helpers in between. TempModeTest adds the system temp folder for the TempMode cases.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "engine_test.h"
#include "platform/platform.h"
#include "support/memory.h"
#include "test_folder.h"

namespace vnk {
namespace {

// Records what the script does to its dialog and the system; the registry
// is a map, the program-files folder a field.
class RecordingHost final : public ScriptHost {
 public:
  // Titles are appended rather than kept, so a test can count them: exactly one title means only
  // the dialog pass set it.
  void SetTitle(const char* title) override { titles.push_back(title); }
  void SetDestination(const char* folder) override { destination = folder; }
  void AddDestinationChoice(const char* folder) override { choices.push_back(folder); }
  bool AskYesNo(const char* question, const char* title) override {
    // Question and title are joined by '|' so that one string compare checks both, e.g. "Go?|T".
    questions.push_back(std::string(question) + "|" + title);
    // A false answer here drives the declined-extraction path tested in
    // NoCancelsTheRunAndEndsTheDialog.
    return answerYes;
  }
  void EndDialog(int result) override { endedWith = result; }
  bool ReadProgramFilesFolder(char* folder, size_t size) override {
    // Returning false stands for an unreadable program-files value; a relative Path then stays
    // relative ("Tool").
    if (!programFilesKnown) return false;
    CopyString(folder, programFiles.c_str(), size);
    return true;
  }
  bool ReadSavedDestination(const char* valueName, char* folder, size_t size) override {
    auto found = registry.find(valueName);
    // A name not in the map reports no saved destination, so the script's own Path stays in force.
    if (found == registry.end()) return false;
    CopyString(folder, found->second.c_str(), size);
    return true;
  }
  // A later write under the same value name replaces the earlier folder.
  void WriteSavedDestination(const char* valueName, const char* folder) override { registry[valueName] = folder; }
  void RunProgram(char* command, bool isPresetup) override {
    // The prefix tells the two kinds of program apart, e.g. "setup a.exe" against "presetup prep".
    actions.push_back(std::string(isPresetup ? "presetup " : "setup ") + command);
  }
  void DeleteMatching(const char* mask) override { actions.push_back(std::string("delete ") + mask); }
  void CreateShortcutFromFields(const char* const fields[6]) override {
    std::string text = "shortcut";
    // Exactly six field pointers are read, each behind a '|'; five script fields and an empty
    // sixth give "shortcut|D|tool.exe||Tool|Tool|".
    for (int i = 0; i < 6; i++) text += std::string("|") + fields[i];
    actions.push_back(text);
  }

  std::vector<std::string> titles, choices, questions, actions;
  std::string destination;
  std::map<std::string, std::string> registry;
  // This default underlies every expected "C:\\Program Files\\..." destination.
  std::string programFiles = "C:\\Program Files";
  bool programFilesKnown = true;
  bool answerYes = true;
  // -1 means EndDialog was never called.
  int endedWith = -1;
};

class ScriptTest : public testing::EngineTest {
 protected:
  void Reset() { ResetRun(); }

  // The passes of the start dialog's initialisation, in their order.
  void RunStartPasses(const char* script) {
    // The early pass runs first, so TempMode's silent default is already in place when the later
    // passes read Silent.
    RunScript(shell(), host, script, kPassEarly);
    RunScript(shell(), host, script, kPassDialog);
    RunScript(shell(), host, script, kPassLicense);
    RunScript(shell(), host, script, kPassTempFolder);
  }

  RecordingHost host;
};

// All eight passes, used to check that a command acts in its own pass alone and that a null script
// does nothing in any pass.
const ScriptPass kAllPasses[] = {kPassEarly,   kPassDialog, kPassLicense, kPassTempFolder,
                                 kPassPresetup, kPassDelete, kPassShortcut, kPassSetup};

TEST_F(ScriptTest, KeywordsMatchWithoutCaseButWhole) {
  // Traced: "PATH=A" and "path=B" match whatever their case, while the spaced "Path =C", the
  // longer "PathX" and the indented " Path=E" add no choice.
  RunScript(shell(), host, "PATH=A\npath=B\nPath =C\nPathX=D\n Path=E", kPassDialog);
  EXPECT_EQ(host.choices, (std::vector<std::string>{"C:\\Program Files\\A", "C:\\Program Files\\B"}));
}

TEST_F(ScriptTest, EachCommandActsOnlyInItsPass) {
  const char* script =
      "Delete=*.tmp\nSetup=setup.exe /q\nPresetup=prep\nShortcut=D,tool.exe,,Tool,Tool\nTitle=T\nExtSign=x\n";
  for (ScriptPass pass : kAllPasses) {
    // A fresh host per pass, so the recorded actions belong to that pass alone.
    host = RecordingHost();
    RunScript(shell(), host, script, pass);
    std::vector<std::string> expected;
    if (pass == kPassDelete) expected = {"delete *.tmp"};
    if (pass == kPassSetup) expected = {"setup setup.exe /q"};
    if (pass == kPassPresetup) expected = {"presetup prep"};
    if (pass == kPassShortcut) expected = {"shortcut|D|tool.exe||Tool|Tool|"};
    EXPECT_EQ(host.actions, expected) << "pass " << pass;
    EXPECT_EQ(host.titles.size(), pass == kPassDialog ? 1u : 0u) << "pass " << pass;
  }
}

TEST_F(ScriptTest, SeveralSetupLinesRunInOrder) {
  RunScript(shell(), host, "Setup=a.exe\nSetup=\"C:\\Program Files\\Tool\\setup.exe\" -x", kPassSetup);
  EXPECT_EQ(host.actions,
            (std::vector<std::string>{"setup a.exe", "setup \"C:\\Program Files\\Tool\\setup.exe\" -x"}));
}

TEST_F(ScriptTest, SilentSettings) {
  struct Case {
    const char* script;
    int silent;
  } cases[] = {
      {"Silent=2\nSilent=1", 1}, {"Silent=1\nSilent=2", 1}, {"Silent=0", 0},
      {"Silent=x", 2},           {"Silent", 2},             {"Silent=7", 7},
      {"Text\n{\nSilent=1\n}", 1},  // a block line that reads like a command is one
  };
  for (const Case& c : cases) {
    // Each case starts from fresh shell settings, so one case's silent value does not leak into
    // the next.
    ResetShell();
    RunScript(shell(), host, c.script, kPassDialog);
    EXPECT_EQ(shell().settings.silent, c.silent) << c.script;
    // The block case stores start text, which is freed and nulled before the next case.
    FreeMemory(shell().settings.startText);
    shell().settings.startText = nullptr;
  }
}

TEST_F(ScriptTest, SilentFromTheCommandLineIsNeverUndone) {
  shell().settings.silent = 1;
  RunScript(shell(), host, "Silent=0", kPassDialog);
  EXPECT_EQ(shell().settings.silent, 1);
}

TEST_F(ScriptTest, OverwriteSettings) {
  struct Case {
    const char* script;
    bool overwriteAll, skipAll;
  } cases[] = {
      {"Overwrite=0", false, false}, {"Overwrite=1", true, false}, {"Overwrite", true, false},
      {"Overwrite=2", false, true},  {"Overwrite=2\nOverwrite=1", true, false},
      {"Overwrite=x", true, true},  // changes nothing of what stood before
  };
  for (const Case& c : cases) {
    // Both flags start true, so the "Overwrite=x" case shows that an unreadable value leaves them
    // as they were.
    run().overwriteAll = run().skipAll = true;
    RunScript(shell(), host, c.script, kPassSetup);  // Overwrite acts in every pass
    EXPECT_EQ(run().overwriteAll, c.overwriteAll) << c.script;
    EXPECT_EQ(run().skipAll, c.skipAll) << c.script;
  }
}

TEST_F(ScriptTest, TextLinesAndBlocksFormOneStartText) {
  RunScript(shell(), host, "Text=Hello\nText=World", kPassDialog);
  // Separate Text lines are joined with "<br>".
  EXPECT_STREQ(shell().settings.startText, "Hello<br>World");
  Reset();
  RunScript(shell(), host, "Text\n{\nLine one\nLine two   \n}\nText=end", kPassDialog);
  // Each block line ends in "\r\n" with its trailing spaces cut ("Line two   " becomes "Line
  // two"), and a following Text line is added after "<br>".
  EXPECT_STREQ(shell().settings.startText, "Line one\r\nLine two\r\n<br>end");
  Reset();
  RunScript(shell(), host, "Text=Hello", kPassEarly);
  // Text is not taken in the early pass, so the start text stays null.
  EXPECT_EQ(shell().settings.startText, nullptr);
}

TEST_F(ScriptTest, PathForms) {
  // A known value makes the %VNK_SCRIPT_TEMP% case expand to a predictable folder.
  platform::SetEnvironmentValue("VNK_SCRIPT_TEMP", "C:\\Users\\me\\Temp");
  struct Case {
    const char* value;
    const char* destination;
  } cases[] = {
      {"Tool", "C:\\Program Files\\Tool"},
      {"", "C:\\Program Files\\"},
      {".\\Tool", "Tool"},
      {"D:\\Tool", "D:\\Tool"},
      {"\\Tool", "\\Tool"},
      {"\"C:\\My Tool\"", "C:\\My Tool"},
      {"\"Vendor\\Tool\"", "C:\\Program Files\\Vendor\\Tool"},
      {"%VNK_SCRIPT_TEMP%\\Tool", "C:\\Users\\me\\Temp\\Tool"},
      {"a\"b", "C:\\Program Files\\a\"b"},  // only a quote at the very end goes
  };
  // Traced: a bare name joins the program-files folder, a leading ".\\" is stripped to a relative
  // name, a drive or leading backslash is kept as given, and enclosing quotes are removed before
  // the same rules apply.
  for (const Case& c : cases) {
    host = RecordingHost();
    std::string script = std::string("Path=") + c.value;
    RunScript(shell(), host, script.c_str(), kPassDialog);
    EXPECT_EQ(host.destination, c.destination) << c.value;
    EXPECT_EQ(host.choices, std::vector<std::string>{c.destination}) << c.value;
    // The shell keeps the resolved folder as its path value as well.
    EXPECT_STREQ(shell().settings.pathValue, c.destination);
  }
}

TEST_F(ScriptTest, PathUnderProgramFilesWithoutTheRegistryValue) {
  host.programFilesKnown = false;
  RunScript(shell(), host, "Path=Tool", kPassDialog);
  EXPECT_EQ(host.destination, "Tool");
  host.programFilesKnown = true;
  // A program-files folder that already ends in a backslash gives "C:\\Apps\\Tool", not a doubled
  // separator.
  host.programFiles = "C:\\Apps\\";  // no second backslash
  RunScript(shell(), host, "Path=Tool", kPassDialog);
  EXPECT_EQ(host.destination, "C:\\Apps\\Tool");
}

TEST_F(ScriptTest, OverlongPathIsCut) {
  std::string script = "Path=D:\\" + std::string(3000, 'p');
  RunScript(shell(), host, script.c_str(), kPassDialog);
  // 3000 characters are cut to kNameBufferSize - 1, leaving room for the terminator.
  EXPECT_EQ(host.destination.size(), kNameBufferSize - 1);
}

TEST_F(ScriptTest, SavePathRemembersTheDestinationPerPathValue) {
  const char* script = "Path=C:\\Program Files\\Tool\nSavePath";
  RunStartPasses(script);
  EXPECT_TRUE(shell().settings.savePath);  // wherever its line stands
  SaveDestinationPath(shell().settings, host, "E:\\Other");
  // The value name is the Path value with ':', '\\' and '/' each turned into '%', so "C:\\Program
  // Files\\Tool" becomes "C%%Program Files%Tool".
  EXPECT_EQ(host.registry, (std::map<std::string, std::string>{{"C%%Program Files%Tool", "E:\\Other"}}));

  // The next run shows the remembered folder and lists both.
  Reset();
  RecordingHost next;
  // Copying the registry makes the second run see what the first one saved.
  next.registry = host.registry;
  RunScript(shell(), next, script, kPassEarly);
  RunScript(shell(), next, script, kPassDialog);
  EXPECT_EQ(next.destination, "E:\\Other");
  // The script's own path is listed first, then the remembered folder, which also becomes the
  // destination.
  EXPECT_EQ(next.choices, (std::vector<std::string>{"C:\\Program Files\\Tool", "E:\\Other"}));
}

TEST_F(ScriptTest, NothingIsRememberedWithoutSavePathOrWithoutPath) {
  RunStartPasses("Path=Tool");
  SaveDestinationPath(shell().settings, host, "E:\\Other");
  Reset();
  RunStartPasses("SavePath");
  SaveDestinationPath(shell().settings, host, "E:\\Other");
  // Neither a run without SavePath nor a SavePath without Path writes any value.
  EXPECT_TRUE(host.registry.empty());
}

TEST_F(ScriptTest, SavedPathValueNames) {
  char name[kNameBufferSize];
  SavedPathValueName("C:\\Program Files/Tool", name, sizeof name);
  EXPECT_STREQ(name, "C%%Program Files%Tool");
}

TEST_F(ScriptTest, LicensePassTakesTitleAndBlock) {
  RunScript(shell(), host, "License=Terms\n{\nFirst\n}\nLicense\n{\nSecond\n}", kPassLicense);
  EXPECT_EQ(host.titles, std::vector<std::string>{"Terms"});  // an empty value keeps the title
  EXPECT_STREQ(shell().settings.licenseText, "Second\r\n");  // the later one replaces the earlier
  Reset();
  RunScript(shell(), host, "License\n{\n}", kPassLicense);
  ASSERT_NE(shell().settings.licenseText, nullptr);  // an empty license must still be accepted
  EXPECT_STREQ(shell().settings.licenseText, "");
}

class TempModeTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The temp folder is required; the folder-name checks compare against its "\\VnkSFX" prefix.
    ASSERT_TRUE(platform::GetTempFolder(tempFolder_, sizeof tempFolder_));
  }
  std::string TempName(int n) const { return std::string(tempFolder_) + "\\VnkSFX" + std::to_string(n); }
  char tempFolder_[kNameBufferSize];
};

TEST_F(TempModeTest, FlagsAndSilentDefault) {
  RunScript(shell(), host, "TempMode", kPassEarly);
  EXPECT_TRUE(shell().settings.tempMode);
  // TempMode in the early pass sets tempMode and makes silent 2.
  EXPECT_EQ(shell().settings.silent, 2);
  Reset();
  // Silent acts in every pass, after TempMode's default of the early pass.
  RunStartPasses("TempMode\nSilent=0");
  EXPECT_EQ(shell().settings.silent, 0);
}

TEST_F(TempModeTest, TheDestinationIsTheNextFreeFolderName) {
  char name[kNameBufferSize];
  // The expected name is computed before the pass, while that folder is still free.
  NextTempFolderName(name);
  RunScript(shell(), host, "TempMode", kPassTempFolder);
  EXPECT_EQ(host.destination, name);
  EXPECT_TRUE(host.questions.empty());

  // With that folder taken, the next number is used.
  std::string taken = std::string(name);
  // Backslashes become slashes so that std::filesystem takes them as separators on any host.
  for (char& c : taken) c = c == '\\' ? '/' : c;
  std::filesystem::create_directories(taken);
  char next[kNameBufferSize];
  NextTempFolderName(next);
  // The folder is removed at once, so later tests find that name free again.
  std::filesystem::remove(taken);
  EXPECT_NE(std::string(next), std::string(name));
  // The next free name still lies under the temp folder with the same prefix.
  EXPECT_EQ(std::string(next).find(std::string(tempFolder_) + "\\VnkSFX"), 0u);
}

TEST_F(TempModeTest, Questions) {
  struct Case {
    const char* value;
    const char* asked;  // question|title
  } cases[] = {
      {"Extract now?@Setup", "Extract now?|Setup"},
      {"\"Extract, now?\",Setup", "Extract, now?|Setup"},
      {"Line one\\nLine two", "Line one\nLine two|"},
      {"Where, @ here?", "Where|@ here?"},  // a comma: the fields, not the at sign
      {"Ask@", "Ask@|"},                    // no title after the at sign
  };
  for (const Case& c : cases) {
    host = RecordingHost();
    std::string script = std::string("TempMode=") + c.value;
    RunScript(shell(), host, script.c_str(), kPassTempFolder);
    EXPECT_EQ(host.questions, std::vector<std::string>{c.asked}) << c.value;
    // The default yes answer leaves the dialog running, so EndDialog is never called.
    EXPECT_EQ(host.endedWith, -1);
  }
}

TEST_F(TempModeTest, NoCancelsTheRunAndEndsTheDialog) {
  host.answerYes = false;
  RunScript(shell(), host, "TempMode=Go?@T", kPassTempFolder);
  EXPECT_TRUE(shell().settings.tempDeclined);
  EXPECT_EQ(run().cancelState, kCancelRequested);
  // A no answer marks the run cancelled and ends the dialog with 1.
  EXPECT_EQ(host.endedWith, 1);
}

TEST_F(TempModeTest, TheCommandLineSwitchSuppressesTheQuestionButSilentFromTheScriptDoesNot) {
  shell().settings.silent = 1;
  // Only silent mode from the command line skips the question; Silent=1 from the script still asks
  // it.
  shell().settings.silentFromCommandLine = true;
  RunScript(shell(), host, "TempMode=Go?@T", kPassTempFolder);
  EXPECT_TRUE(host.questions.empty());
  Reset();
  RunScript(shell(), host, "Silent=1\nTempMode=Go?@T", kPassTempFolder);
  EXPECT_EQ(host.questions.size(), 1u);
}

TEST_F(ScriptTest, NoCommentDoesNothing) {
  // A null script is accepted in every pass and calls nothing on the host.
  for (ScriptPass pass : kAllPasses) RunScript(shell(), host, nullptr, pass);
  EXPECT_TRUE(host.actions.empty() && host.titles.empty() && host.destination.empty());
}

}  // namespace
}  // namespace vnk
