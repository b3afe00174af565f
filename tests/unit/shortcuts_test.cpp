/*
 * Checks how a shortcut's place is chosen from its first field, how a target is split from its
 * arguments, and how the shortcut file's folder and path are formed. It also checks the text of
 * freedesktop launcher entries and, outside Windows, where the freedesktop places are found and
 * how a script's shortcut fields become a launcher. Several tests change the current folder or
 * environment variables, which the whole process shares. They restore them afterwards:
 * ShortcutTargetTest and LauncherTest in TearDown, and Environment in its destructor. LauncherTest
 * builds on EngineTest to get a run whose exit code and error lines it reads back.
 */
#include "app/shortcuts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/desktop_entry.h"
#include "base/strings.h"
#include "engine_test.h"
#include "platform/platform.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"
#include "test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vnk {
namespace {

using testing::TestFolder;

// Only the first letter counts, in either case: P gives Programs, S gives StartMenu and T gives
// Startup. Anything else, the empty field included, gives Desktop.
TEST(Shortcuts, PlaceByTheFirstLetter) {
  using platform::SpecialFolder;
  struct Case {
    const char* field;
    SpecialFolder place;
  } cases[] = {
      {"P", SpecialFolder::Programs},  {"programs", SpecialFolder::Programs}, {"S", SpecialFolder::StartMenu},
      {"s", SpecialFolder::StartMenu}, {"T", SpecialFolder::Startup},        {"D", SpecialFolder::Desktop},
      {"", SpecialFolder::Desktop},    {"x", SpecialFolder::Desktop},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutPlace(c.field), c.place) << c.field;
}

class ShortcutTargetTest : public ::testing::Test {
 protected:
  // The files the unquoted cases look for are created first. The test then moves into the folder,
  // because an unquoted target is matched against files relative to the current folder.
  void SetUp() override {
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    std::filesystem::create_directories(folder_ / "bin");
    TestFolder::Write(folder_ / "tool.exe", "MZ");
    TestFolder::Write(folder_ / "my tool.exe", "MZ");
    TestFolder::Write(folder_ / "bin/run", "#!/bin/sh\n");
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path().c_str()));
  }
  void TearDown() override { platform::SetCurrentFolder(start_); }

  TestFolder folder_;
  char start_[kNameBufferSize];
};

// A quoted target takes everything up to its closing quote, and what follows is kept as it stands.
// An unquoted target takes the longest prefix that names an existing file, and the spaces after it
// are dropped: "tool.exe    -a" gives "-a". The command split of program_command_test keeps those
// spaces instead. "my tool.exe -a" splits after ".exe" because a file with that space in its name
// exists.
TEST_F(ShortcutTargetTest, SplitsTargetAndArguments) {
  struct Case {
    const char* field;
    const char* target;
    const char* arguments;
  } cases[] = {
      {"tool.exe", "tool.exe", ""},
      // A quoted target: the arguments begin with what follows the quote.
      {"\"tool.exe\" -a", "tool.exe", " -a"},
      {"\"C:\\Program Files\\Tool\\tool.exe\"/x", "C:\\Program Files\\Tool\\tool.exe", "/x"},
      {"\"unclosed -a", "unclosed -a", ""},
      // Unquoted: the longest prefix that names an existing file.
      {"tool.exe -a -b", "tool.exe", "-a -b"},
      {"tool.exe    -a", "tool.exe", "-a"},
      {"tool.exe/x /y", "tool.exe", "/x /y"},
      {"my tool.exe -a", "my tool.exe", "-a"},
      {"my tool.exe", "my tool.exe", ""},
      {"bin/run --now", "bin/run", "--now"},
      // Nothing exists: all of it is the target.
      {"missing.exe -a", "missing.exe -a", ""},
  };
  for (const Case& c : cases) {
    char target[kNameBufferSize];
    char arguments[kScriptLineSize];
    ASSERT_TRUE(SplitShortcutTarget(c.field, target, arguments, sizeof arguments)) << c.field;
    // Windows drops trailing spaces from a name, so there "tool.exe   "
    // names tool.exe too and is the longest existing prefix.
    std::string shown = target;
    // find_last_not_of gives npos for an all-space name, and npos + 1 wraps to 0, which erases the
    // whole string.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.target) << c.field;
    EXPECT_STREQ(arguments, c.arguments) << c.field;
  }
}

// The folder is "C:\\Desk" plus the subfolder, ending in one backslash even when the subfolder
// already ends in one. A ShellLink gets ".lnk" unless its name already ends with it in any case,
// and a folder inside the name is dropped ("C:\\dest\\tool.LNK" becomes tool.LNK). A
// DesktopLauncher turns ".lnk" into ".desktop", keeps ".desktop", and otherwise appends it. A
// subfolder of kNameBufferSize characters makes ShortcutPath fail.
TEST(Shortcuts, PathOfTheShortcutFile) {
  struct Case {
    const char* subfolder;
    const char* name;
    ShortcutKind kind;
    const char* folder;
    const char* path;
  } cases[] = {
      {"", "Tool", ShortcutKind::ShellLink, "C:\\Desk\\", "C:\\Desk\\Tool.lnk"},
      {"Vendor\\Tool", "tool.exe", ShortcutKind::ShellLink, "C:\\Desk\\Vendor\\Tool\\",
       "C:\\Desk\\Vendor\\Tool\\tool.exe.lnk"},
      {"Vendor\\", "C:\\dest\\tool.LNK", ShortcutKind::ShellLink, "C:\\Desk\\Vendor\\", "C:\\Desk\\Vendor\\tool.LNK"},
      {"", "tool.exe", ShortcutKind::DesktopLauncher, "C:\\Desk\\", "C:\\Desk\\tool.exe.desktop"},
      {"", "tool.lnk", ShortcutKind::DesktopLauncher, "C:\\Desk\\", "C:\\Desk\\tool.desktop"},
      {"", "Run.desktop", ShortcutKind::DesktopLauncher, "C:\\Desk\\", "C:\\Desk\\Run.desktop"},
  };
  for (const Case& c : cases) {
    char folder[kNameBufferSize];
    char path[kNameBufferSize];
    ASSERT_TRUE(ShortcutPath("C:\\Desk", c.subfolder, c.name, c.kind, folder, path)) << c.name;
    EXPECT_STREQ(folder, c.folder) << c.name;
    EXPECT_STREQ(path, c.path) << c.name;
  }
  char folder[kNameBufferSize];
  char path[kNameBufferSize];
  EXPECT_FALSE(ShortcutPath("C:\\Desk", std::string(kNameBufferSize, 'v').c_str(), "x", ShortcutKind::ShellLink,
                            folder, path));
}

// Fails the test when BuildDesktopEntry fails, and returns the built text as a string.
std::string Entry(const DesktopLauncher& launcher) {
  GrowBuffer<char> text;
  EXPECT_TRUE(BuildDesktopEntry(launcher, text));
  return text.Data();
}

TEST(DesktopEntry, QuotesTheCommandAndEscapesEveryValue) {
  // Name is the launcher's file name without ".desktop". The newline in the comment becomes the
  // two characters \n, so "Injected=1" stays inside the Comment line and does not start a key of
  // its own. In Exec the program and each argument are quoted on their own, "two words" stays one
  // argument, $ is preceded by escaping backslashes and % is doubled.
  DesktopLauncher launcher{"/home/u/Desktop/My Tool.desktop",
                           "/opt/my tool/run",
                           "-a \"two words\" $HOME 100% back\\\\\\\"slash",
                           "Line one\nInjected=1",
                           "/opt/my tool/icon.png",
                           "/opt/my tool"};
  EXPECT_EQ(Entry(launcher),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=My Tool\n"
            "Comment=Line one\\nInjected=1\n"
            "Exec=\"/opt/my tool/run\" \"-a\" \"two words\" \"\\\\$HOME\" \"100%%\" \"back\\\\\\\\\\\\\"slash\"\n"
            "Path=/opt/my tool\n"
            "Icon=/opt/my tool/icon.png\n"
            "Terminal=false\n");
}

TEST(DesktopEntry, LeavesOutWhatTheScriptDidNotGive) {
  // A null comment, a null icon and an empty working folder leave out the Comment, Icon and Path
  // lines. Empty arguments leave Exec with only the quoted program.
  DesktopLauncher launcher{"/apps/run.desktop", "/dest/run", "", nullptr, nullptr, ""};
  EXPECT_EQ(Entry(launcher),
            "[Desktop Entry]\nType=Application\nName=run\nExec=\"/dest/run\"\nTerminal=false\n");
}

#ifndef _WIN32
// Sets environment variables for one test and restores them afterwards.
class Environment {
 public:
  // Each change records the old value and whether the variable was set. The destructor undoes the
  // changes in reverse order, so a variable changed twice ends with the value it had before the
  // first change.
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool wasSet;
  };
  std::vector<Saved> saved_;
};

// "(unknown)" stands for a failed lookup, so a failure shows as a readable mismatch.
std::string FolderOf(platform::SpecialFolder which) {
  char path[kNameBufferSize];
  return platform::GetSpecialFolder(which, path, sizeof path) ? path : "(unknown)";
}

TEST(FreedesktopPlaces, FollowTheBaseFoldersAndTheUsersDesktop) {
  TestFolder home;
  Environment environment;
  environment.Set("HOME", home.path());
  environment.Unset("XDG_CONFIG_HOME");
  environment.Unset("XDG_DATA_HOME");
  environment.Unset("XDG_DESKTOP_DIR");
  using platform::SpecialFolder;
  // With only HOME set, Programs and StartMenu share one folder. The XDG variables are unset
  // first, so values from the machine running the test do not leak in.
  EXPECT_EQ(FolderOf(SpecialFolder::Desktop), home / "Desktop");
  EXPECT_EQ(FolderOf(SpecialFolder::Programs), home / ".local/share/applications");
  EXPECT_EQ(FolderOf(SpecialFolder::StartMenu), home / ".local/share/applications");
  EXPECT_EQ(FolderOf(SpecialFolder::Startup), home / ".config/autostart");

  std::filesystem::create_directories(home / ".config");
  // The desktop named in user-dirs.dirs, with $HOME replaced, takes the place of the default.
  TestFolder::Write(home / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  EXPECT_EQ(FolderOf(SpecialFolder::Desktop), home / "Bureau");

  environment.Set("XDG_CONFIG_HOME", home / "conf");
  environment.Set("XDG_DATA_HOME", home / "data");
  EXPECT_EQ(FolderOf(SpecialFolder::Startup), home / "conf/autostart");
  EXPECT_EQ(FolderOf(SpecialFolder::Programs), home / "data/applications");
  // That file was written under HOME/.config, so once XDG_CONFIG_HOME points elsewhere it is not
  // read, and the desktop falls back to HOME/Desktop.
  EXPECT_EQ(FolderOf(SpecialFolder::Desktop), home / "Desktop");
  // A relative base folder is not one: the default holds.
  environment.Set("XDG_DATA_HOME", "relative");
  EXPECT_EQ(FolderOf(SpecialFolder::Programs), home / ".local/share/applications");

  environment.Unset("HOME");
  EXPECT_EQ(FolderOf(SpecialFolder::Programs), "(unknown)");
}

// Shortcut=P,"run" -x,Vendor\Tool,Runs it,,icon.png in a destination, with
// the freedesktop places in a test folder.
TEST(FreedesktopPlaces, ShortcutBecomesALauncherInTheMenu) {
  TestFolder home;
  TestFolder dest;
  Environment environment;
  environment.Set("HOME", home.path());
  environment.Unset("XDG_DATA_HOME");
  TestFolder::Write(dest / "run", "#!/bin/sh\n");
  TestFolder::Write(dest / "icon.png", "png");
  char start[kNameBufferSize];
  ASSERT_TRUE(platform::GetCurrentFolder(start, sizeof start));
  ASSERT_TRUE(platform::SetCurrentFolder(dest.path().c_str()));
  char current[kNameBufferSize];
  ASSERT_TRUE(platform::GetCurrentFolder(current, sizeof current));
  // The fields are place, target, subfolder, description, name and icon. The empty name gives a
  // launcher named after its target, "run", and the backslash subfolder becomes the folders
  // Vendor/Tool.
  const char* fields[6] = {"P", "\"run\" -x", "Vendor\\Tool", "Runs it", "", "icon.png"};
  testing::FakeUi frontEnd;
  FileAccess files;
  vnk::Run run(frontEnd, files);
  CreateShortcutFromFields(run, fields, ShortcutKind::DesktopLauncher);
  // The current folder is restored right after the call, before the assertions, because a failing
  // ASSERT returns early and would otherwise leave the process in dest.
  platform::SetCurrentFolder(start);

  const std::string launcher = home / ".local/share/applications/Vendor/Tool/run.desktop";
  const std::string folder = current;
  // The relative target, working folder and icon are made absolute against the current folder as
  // GetCurrentFolder names it.
  EXPECT_EQ(TestFolder::Contents(launcher), "[Desktop Entry]\nType=Application\nName=run\nComment=Runs it\n"
                                            "Exec=\"" + folder + "/run\" \"-x\"\nPath=" + folder +
                                                "\nIcon=" + folder + "/icon.png\nTerminal=false\n");
  struct stat info;
  ASSERT_EQ(stat(launcher.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "desktops start only executable launchers";
  ASSERT_EQ(stat((dest / "run").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "the target is a program";
}

// The places of the launchers in a test folder, the destination the current
// folder, and the run's log read back.
class LauncherTest : public testing::EngineTest {
 protected:
  // The XDG variables are cleared so every place falls under home_. The destination holds the
  // "run" target and is made the current folder.
  void SetUp() override {
    EngineTest::SetUp();
    environment_.Set("HOME", home_.path());
    environment_.Unset("XDG_DATA_HOME");
    environment_.Unset("XDG_CONFIG_HOME");
    environment_.Unset("XDG_DESKTOP_DIR");
    TestFolder::Write(dest_ / "run", "#!/bin/sh\n");
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    ASSERT_TRUE(platform::SetCurrentFolder(dest_.path().c_str()));
  }
  void TearDown() override {
    platform::SetCurrentFolder(start_);
    EngineTest::TearDown();
  }
  // Target "run", with no description and no icon; place, subfolder and name come from the test.
  void Create(const char* place, const char* subfolder, const char* name) {
    const char* fields[6] = {place, "run", subfolder, "", name, ""};
    CreateShortcutFromFields(run(), fields, ShortcutKind::DesktopLauncher);
  }

  TestFolder home_;
  TestFolder dest_;
  Environment environment_;
  char start_[kNameBufferSize];
};

// A hard link at the launcher's place keeps the file it shares: the
// launcher replaces the name, it is not written into the file.
TEST_F(LauncherTest, AHardLinkAtItsPlaceIsReplacedNotWrittenInto) {
  // notes.txt and Desktop/Tool.desktop are two names for one file. Afterwards the notes keep their
  // text and mode 0600, the launcher name holds a new entry with an Exec line, and the desktop
  // holds exactly one entry.
  std::filesystem::create_directories(home_ / "Desktop");
  TestFolder::Write(home_ / "notes.txt", "the user's notes\n");
  chmod((home_ / "notes.txt").c_str(), 0600);
  std::filesystem::create_hard_link(home_ / "notes.txt", home_ / "Desktop/Tool.desktop");
  Create("D", "", "Tool");
  EXPECT_EQ(TestFolder::Contents(home_ / "notes.txt"), "the user's notes\n");
  struct stat info;
  ASSERT_EQ(stat((home_ / "notes.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the other file got the launcher's mode";
  EXPECT_NE(TestFolder::Contents(home_ / "Desktop/Tool.desktop").find("Exec="), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "Desktop"),
                          std::filesystem::directory_iterator()), 1)
      << "a temporary file was left";
}

// A subfolder that is absolute or climbs out of the place makes nothing,
// and says so.
TEST_F(LauncherTest, ASubfolderThatLeavesThePlaceIsRefused) {
  // The subfolders climb out with backslashes or with a mix of separators, or are absolute as a
  // POSIX path, a root backslash or a drive letter. Each one makes no file anywhere under home_
  // and none in /tmp, adds one error line, and leaves the run's exit code at Warning.
  const char* subfolders[] = {"..\\..\\..\\escaped", "..\\.config\\autostart", "Vendor/../..",
                              "/tmp/escaped", "\\escaped", "C:\\escaped"};
  for (const char* subfolder : subfolders) Create("D", subfolder, "Escaped");
  EXPECT_FALSE(TestFolder::Exists(home_ / ".config/autostart"));
  EXPECT_FALSE(TestFolder::Exists("/tmp/escaped"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
    EXPECT_NE(entry.path().filename(), "Escaped.desktop") << entry.path();
  }
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Warning);
  ASSERT_EQ(ErrorLines().size(), std::size(subfolders));
  EXPECT_EQ(ErrorLines()[0], "Shortcut not made, its folder leads out of its place: ..\\..\\..\\escaped");
  // A subfolder that stays inside the place still works after those refusals, so a refused
  // shortcut does not stop later ones.
  Create("D", "Vendor\\Tool", "Inside");
  EXPECT_TRUE(TestFolder::Exists(home_ / "Desktop/Vendor/Tool/Inside.desktop"));
}
#endif

}  // namespace
}  // namespace vnk
