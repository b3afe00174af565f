// The engine as another program uses it: archives written and read through
// vnk/archive_writer.h and vnk/archive.h alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_ui.h"
#include "test_folder.h"
#include "vnk/archive.h"
#include "vnk/archive_writer.h"

namespace vnk {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// Each test works in its own folder_, and In names a file inside it. frontEnd_ is the fake front
// end handed to every Archive the tests open.
class PublicInterfaceTest : public ::testing::Test {
 protected:
  std::string In(const std::string& name) const { return folder_ / name; }

  // An archive of a folder, a file from disk and one from memory.
  bool WriteSample(const std::string& path, const WriteOptions& options) {
    // The input file is written again on every call, so several archives in one test pack the same
    // text. The four writer calls are joined with &&, so the first failure skips the rest, and any
    // error text fails the test through the expectation.
    TestFolder::Write(In("input.txt"), kText);
    ArchiveWriter writer(path, options);
    const bool ok = writer.AddFolder("docs") && writer.AddFile("docs/input.txt", In("input.txt")) &&
                    writer.AddData("note.txt", "a note", 6) && writer.Finish();
    EXPECT_EQ(writer.Error(), "");
    return ok;
  }

  // Its length is the size the listing must report for docs/input.txt.
  static constexpr const char* kText = "the text of the file, the text of the file, the text of the file\n";
  TestFolder folder_;
  testing::FakeUi frontEnd_;
};

// Every writing option, read back the same way: the entries, their data and
// the comment.
TEST_F(PublicInterfaceTest, WhatIsWrittenReadsBack) {
  struct Case {
    const char* name;
    PackingLevel level;
    bool solid;
    const char* password;
    bool encryptHeaders;
  } cases[] = {
      {"stored", PackingLevel::Store, false, "", false},
      {"best solid", PackingLevel::Best, true, "", false},
      {"encrypted", PackingLevel::Normal, false, "secret", false},
      {"encrypted headers", PackingLevel::Fast, true, "secret", true},
  };
  // An empty password means the archive is not encrypted, and entries[1].isEncrypted must follow
  // that. Each case writes its own file named after the case, so the cases do not overwrite one
  // another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOptions options;
    options.level = c.level;
    options.solid = c.solid;
    options.password = c.password;
    options.encryptHeaders = c.encryptHeaders;
    options.comment = "Title=Sample";
    const std::string path = In(std::string(c.name) + ".vnk");
    ASSERT_TRUE(WriteSample(path, options));

    Archive archive(frontEnd_);
    // The password is set before Open, because with encrypted headers the names cannot be read
    // without it (see FailuresHaveTheirCodes).
    archive.SetPassword(c.password);
    ASSERT_EQ(archive.Open(path), ExitCode::Ok);
    std::string comment;
    EXPECT_EQ(archive.Comment(comment), ExitCode::Ok);
    EXPECT_EQ(comment, "Title=Sample");
    std::vector<ArchiveEntry> entries;
    ASSERT_EQ(archive.List(entries), ExitCode::Ok);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "docs");
    EXPECT_TRUE(entries[0].isFolder);
    // The entry was added as "docs/input.txt" but is listed with a backslash as its separator.
    EXPECT_EQ(entries[1].name, "docs\\input.txt");
    EXPECT_EQ(entries[1].size, std::string(kText).size());
    EXPECT_EQ(entries[1].isEncrypted, c.password[0] != 0);
    EXPECT_NE(entries[1].modified, 0);
    EXPECT_EQ(entries[2].name, "note.txt");
    EXPECT_EQ(archive.Test(), ExitCode::Ok);

    ExtractOptions extract;
    // Neither the "-out" folder nor "deeper" exists beforehand, so Extract must create the whole
    // path.
    extract.destination = In(std::string(c.name) + "-out/deeper");
    EXPECT_EQ(archive.Extract(extract), ExitCode::Ok);
    EXPECT_EQ(TestFolder::Contents(extract.destination + "/docs/input.txt"), kText);
    EXPECT_EQ(TestFolder::Contents(extract.destination + "/note.txt"), "a note");
  }
}

TEST_F(PublicInterfaceTest, OnlyTheSelectedEntries) {
  ASSERT_TRUE(WriteSample(In("a.vnk"), WriteOptions()));
  Archive archive(frontEnd_);
  ASSERT_EQ(archive.Open(In("a.vnk")), ExitCode::Ok);
  Selection selection;
  selection.members = {"docs/*"};
  std::vector<ArchiveEntry> entries;
  ASSERT_EQ(archive.List(entries, selection), ExitCode::Ok);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "docs\\input.txt");
  ExtractOptions options;
  options.destination = In("out");
  options.selection.excluded = {"docs"};
  EXPECT_EQ(archive.Extract(options), ExitCode::Ok);
  EXPECT_TRUE(TestFolder::Exists(In("out/note.txt")));
  EXPECT_FALSE(TestFolder::Exists(In("out/docs")));
}

// Volumes: opened from a later one, listed and extracted whole.
TEST_F(PublicInterfaceTest, VolumesFromAnyOfThem) {
  std::string big(200000, 'x');
  // The data is filled from (i * 7919) >> 3 so that it is not one repeated byte. Stored in volumes
  // of 70000 bytes, 200000 bytes spread over three of them, which is why set.part3.vnk must exist.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>((i * 7919) >> 3);
  WriteOptions options;
  options.level = PackingLevel::Store;
  options.volumeSize = 70000;
  ArchiveWriter writer(In("set.vnk"), options);
  ASSERT_TRUE(writer.AddData("big.bin", big.data(), big.size()) && writer.Finish()) << writer.Error();
  ASSERT_TRUE(TestFolder::Exists(In("set.part3.vnk")));
  Archive archive(frontEnd_);
  ASSERT_EQ(archive.Open(In("set.part2.vnk")), ExitCode::Ok);
  // Opening the second volume reports the first as the archive's path, and the whole file is
  // listed and extracted from there.
  EXPECT_EQ(archive.Path(), In("set.part1.vnk"));
  std::vector<ArchiveEntry> entries;
  ASSERT_EQ(archive.List(entries), ExitCode::Ok);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, big.size());
  ExtractOptions extract;
  extract.destination = In("out");
  EXPECT_EQ(archive.Extract(extract), ExitCode::Ok);
  EXPECT_EQ(TestFolder::Contents(In("out/big.bin")), big);
}

// What a program that opens others' archives meets: each failure has its
// code, and a failed extraction leaves no file.
TEST_F(PublicInterfaceTest, FailuresHaveTheirCodes) {
  // "locked" encrypts its headers, while "plain-names" encrypts only the data. A wrong password
  // therefore fails Open on the first with BadCrc, but on the second it shows up only when the
  // data is read. A file that is not an archive gives Fatal, and so does List on an Archive that
  // never opened.
  WriteOptions locked;
  locked.password = "secret";
  locked.encryptHeaders = true;
  ASSERT_TRUE(WriteSample(In("locked.vnk"), locked));
  WriteOptions plain;
  plain.password = "secret";
  ASSERT_TRUE(WriteSample(In("plain-names.vnk"), plain));
  TestFolder::Write(In("text.vnk"), "no archive here");

  Archive missing(frontEnd_);
  EXPECT_EQ(missing.Open(In("none.vnk")), ExitCode::OpenFailed);
  std::vector<ArchiveEntry> entries;
  EXPECT_EQ(missing.List(entries), ExitCode::Fatal) << "not open";
  Archive text(frontEnd_);
  EXPECT_EQ(text.Open(In("text.vnk")), ExitCode::Fatal);
  Archive wrong(frontEnd_);
  wrong.SetPassword("wrong");
  EXPECT_EQ(wrong.Open(In("locked.vnk")), ExitCode::BadCrc);
  Archive notGiven(frontEnd_);  // the front end cancels the password question
  EXPECT_EQ(notGiven.Open(In("locked.vnk")), ExitCode::Cancelled);

  Archive wrongData(frontEnd_);
  wrongData.SetPassword("wrong");
  ASSERT_EQ(wrongData.Open(In("plain-names.vnk")), ExitCode::Ok);
  // Test and Extract both report BadCrc, and extraction leaves neither file behind.
  EXPECT_EQ(wrongData.Test(), ExitCode::BadCrc);
  ExtractOptions options;
  options.destination = In("out");
  EXPECT_EQ(wrongData.Extract(options), ExitCode::BadCrc);
  EXPECT_FALSE(TestFolder::Exists(In("out/docs/input.txt")));
  EXPECT_FALSE(TestFolder::Exists(In("out/note.txt")));
}

TEST_F(PublicInterfaceTest, TheOutputLimitCancels) {
  const std::string data(100000, 'z');
  // 100000 bytes written with default options are unpacked against an output limit of 50000. The
  // extraction is cancelled, no partial a.bin remains, and Test on the same Archive afterwards is
  // cancelled too.
  ArchiveWriter writer(In("bomb.vnk"), WriteOptions());
  ASSERT_TRUE(writer.AddData("a.bin", data.data(), data.size()) && writer.Finish());
  Archive archive(frontEnd_);
  archive.SetOutputLimit(50000);
  ASSERT_EQ(archive.Open(In("bomb.vnk")), ExitCode::Ok);
  ExtractOptions options;
  options.destination = In("out");
  EXPECT_EQ(archive.Extract(options), ExitCode::Cancelled);
  EXPECT_FALSE(TestFolder::Exists(In("out/a.bin")));
  EXPECT_EQ(archive.Test(), ExitCode::Cancelled) << "a run that ended stays ended";
}

TEST_F(PublicInterfaceTest, AnExistingFileIsKeptOrReplacedAsAsked) {
  ASSERT_TRUE(WriteSample(In("a.vnk"), WriteOptions()));
  fs::create_directories(In("out"));
  // Each pass writes "mine" into note.txt again and opens a fresh Archive. With Never the file
  // keeps "mine", and with Always it gets the archive's "a note". Extract's return value is not
  // checked here.
  for (Overwrite overwrite : {Overwrite::Never, Overwrite::Always}) {
    TestFolder::Write(In("out/note.txt"), "mine");
    Archive archive(frontEnd_);
    ASSERT_EQ(archive.Open(In("a.vnk")), ExitCode::Ok);
    ExtractOptions options;
    options.destination = In("out");
    options.overwrite = overwrite;
    archive.Extract(options);
    EXPECT_EQ(TestFolder::Contents(In("out/note.txt")), overwrite == Overwrite::Never ? "mine" : "a note");
  }
}

// An archive that is not finished leaves nothing behind, and a file that
// had its name stays as it was.
TEST_F(PublicInterfaceTest, AnUnfinishedArchiveLeavesNothing) {
  TestFolder::Write(In("kept.vnk"), "an older archive");
  {
    // The block ends the writer's life before the checks run. The missing source makes AddFile
    // fail with an error that names it, and Finish then fails too. kept.vnk keeps its old
    // contents, and the folder holds only that one file, so the writer left no temporary file.
    ArchiveWriter writer(In("kept.vnk"), WriteOptions());
    ASSERT_TRUE(writer.AddData("a.txt", "abc", 3));
    EXPECT_FALSE(writer.AddFile("b.txt", In("no-such-file")));
    EXPECT_NE(writer.Error().find("no-such-file"), std::string::npos) << writer.Error();
    EXPECT_FALSE(writer.Finish()) << "a writer that failed stays failed";
  }
  EXPECT_EQ(TestFolder::Contents(In("kept.vnk")), "an older archive");
  EXPECT_EQ(TestFolder::Entries(folder_.path()).size(), 1u) << "a temporary file was left";
}

}  // namespace
}  // namespace vnk
