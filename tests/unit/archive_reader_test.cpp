/*
 * Tests the archive reader against archives written by the writer library and against hand-built
 * damaged ones. A fixture opens and probes each file, then the tests walk it with ReadHeader and
 * SkipToNextBlock, checking header fields, the lines given to the error reporter, the run's exit
 * code and the reader's brokenHeader flag. One table-driven test pairs each kind of damage with
 * what the reader must report and store. Another parameterized test checks how far into a file the
 * self-extractor search looks for the archive marker.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/shell_state.h"
#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "archive_fixtures.h"
#include "crypt/crc32.h"
#include "engine_test.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "archive/item_source.h"
#include "unpack/data_path.h"
#include "unpack/unpacked_sink.h"

namespace vnk {

// Declared here so that gtest, which looks up PrintTo in the namespace of the printed type, can
// show ExitCode values by name in failure messages.
void PrintTo(ExitCode code, std::ostream* out);

namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

// Shared fixture: opening helpers, an item reader, and a folder for the archives each test writes.
class ArchiveReaderTest : public testing::EngineTest {
 protected:
  // Opens `path` and checks it is an archive.
  bool Open(ArchiveReader& reader, const std::string& path, bool acceptBrokenMain = false) {
    // The probe runs only when the open succeeded. acceptBrokenMain lets a main block with a wrong
    // CRC through, as BrokenMainBlockIsAcceptedWhenAsked shows.
    return reader.OpenReporting(path.c_str()) && reader.ProbeArchive(acceptBrokenMain);
  }

  // Reads the data of the item whose header was just read into memory.
  static std::string ReadItem(ArchiveReader& reader, const FileHeader& header) {
    // The buffer is sized from the header before the copy, because the sink writes straight into
    // it. An empty item gives an empty string, as the "empty" entry checks.
    std::string data(header.unpackedSize64, '\0');
    // Must be called after ReadHeader and before SkipToNextBlock, while the reader still stands at
    // this item's data.
    ItemSource source(reader, header);
    UnpackedSink sink(reader.GetRun());
    sink.ToMemory(reinterpret_cast<uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
    // CopyStored copies data as it stands, so it suits only items written with the "store" method,
    // which every archive in this file uses.
    EXPECT_TRUE(CopyStored(source, sink, static_cast<int64_t>(header.unpackedSize64)));
    // The sink's running CRC must equal the CRC in the header, which shows the bytes came out
    // whole and in order.
    EXPECT_EQ(sink.Crc(), header.dataCrc) << header.name;
    return data;
  }

  TestFolder folder_;
};

// One archive holds a folder, a file with a non-ASCII name and two time stamps, a read-only file
// and an empty file, so each header feature is read back in turn.
TEST_F(ArchiveReaderTest, ReadsEveryHeaderFeatureTheWriterProduces) {
  pack::Entry unicode = testing::FileEntry("dir/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt", "summer");  // été €.txt
  unicode.times.creation = pack::DateTime{2020, 1, 2, 3, 4, 5, 600};
  pack::Entry readOnly = testing::FileEntry("ro.txt", "x");
  readOnly.attributes = pack::kAttributeReadOnly | pack::kAttributeArchive;
  const std::string path = folder_ / "features.vnk";
  testing::WriteArchive(path, {testing::FolderEntry("dir"), unicode, readOnly, testing::FileEntry("empty", "")});

  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  // An offset of 0 means the marker was found at the very start of the file, with nothing before
  // it.
  EXPECT_EQ(reader.sfxOffset, 0u);

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(reader.lastBlockType, kFileBlock);
  EXPECT_STREQ(reader.fileHeader.name, "dir");
  EXPECT_TRUE(reader.fileHeader.IsDirectory());
  // Skips the rest of the block, including any data, so that the next ReadHeader starts at the
  // following header.
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  const FileHeader& file = reader.fileHeader;
  EXPECT_TRUE(file.Flags() & kFileUnicodeName);
  // The writer's "/" comes back as "\" in the wide name as well as in the narrow one.
  EXPECT_EQ(std::u16string(file.wideName), u"dir\\\u00e9t\u00e9 \u20ac.txt");
  EXPECT_EQ(file.name[3], '\\');  // the OEM name, separators made "\"
  EXPECT_EQ(file.modificationTime.year, 2021);
  EXPECT_EQ(file.modificationTime.second, 31);
  EXPECT_EQ(file.modificationTime.ticks, 1234567);
  EXPECT_EQ(file.creationTime.year, 2020);
  EXPECT_EQ(file.creationTime.ticks, 600);
  // Only modification and creation times were given, so no access time may be reported.
  EXPECT_FALSE(file.accessTime.IsSet());
  EXPECT_EQ(ReadItem(reader, file), "summer");
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.fileHeader.name, "ro.txt");
  // Bit 0x01 is checked on its own; other attribute bits the writer keeps are not part of this
  // test.
  EXPECT_EQ(reader.fileHeader.attributes & 0x01u, 0x01u);
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(reader.fileHeader.unpackedSize64, 0u);
  EXPECT_EQ(ReadItem(reader, reader.fileHeader), "");
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(reader.lastBlockType, kEndBlock);
  reader.SkipToNextBlock();
  // After the end block ReadHeader gives 0, the normal end of a walk, with no error line, no
  // change to the exit code and brokenHeader still false.
  EXPECT_EQ(reader.ReadHeader(), 0);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
  EXPECT_FALSE(reader.brokenHeader);
}

TEST_F(ArchiveReaderTest, Utf8NamesGiveTheWideNameAndItsOemForm) {
  pack::ArchiveOptions options;
  options.nameForm = pack::NameForm::Utf8;
  const std::string path = folder_ / "utf8.vnk";
  testing::WriteArchive(path, {testing::FileEntry("a/b\xC3\xA9.txt", "1")}, options);
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(std::u16string(reader.fileHeader.wideName), u"a\\b\u00e9.txt");
  // The narrow name is the OEM form: code page 437 has the letter at 0x82.
  EXPECT_STREQ(reader.fileHeader.name, "a\\b\x82.txt");
}

// Each service block follows the file it belongs to. Reading one fills serviceHeader and leaves
// fileHeader as the file left it.
TEST_F(ArchiveReaderTest, ServiceBlocksCarryTheirNamesSubDataAndData) {
  pack::Entry entry = testing::FileEntry("f.txt", "body");
  entry.services.push_back({"ACL", {}, BytesOf("security"), 0});
  entry.services.push_back({"STM", pack::Utf16LeBytes(u":s"), BytesOf("stream"), 0});
  const std::string path = folder_ / "services.vnk";
  testing::WriteArchive(path, {entry});
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  ASSERT_GT(reader.ReadHeader(), 0);
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.serviceHeader.name, "ACL");
  GrowBuffer<uint8_t> data;
  ASSERT_TRUE(LoadServiceData(reader, &data, nullptr));
  EXPECT_EQ(std::string(data.Data(), data.Data() + data.Size()), "security");
  reader.SkipToNextBlock();

  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.serviceHeader.name, "STM");
  // The stream name ":s" written as UTF-16LE is two code units of two bytes each: 4 bytes of
  // sub-data, the first being ':'.
  ASSERT_EQ(reader.serviceHeader.subData.Size(), 4u);
  EXPECT_EQ(reader.serviceHeader.subData[0], ':');
  ASSERT_TRUE(LoadServiceData(reader, &data, nullptr));
  EXPECT_EQ(std::string(data.Data(), data.Data() + data.Size()), "stream");
  // The file record still describes the file.
  EXPECT_STREQ(reader.fileHeader.name, "f.txt");
}

// Two hand-built file headers: one whose size needs the 64-bit high word, and one whose 32-bit
// size holds the value the reader treats as unknown.
TEST_F(ArchiveReaderTest, SizeFieldsAndTheUnknownSize) {
  pack::FileBlockFields large;
  large.name = BytesOf("big");
  // 5 << 30 is 5,368,709,120 bytes, past what 32 bits hold, so largeSizes must carry the high
  // word.
  large.unpackedSize = 5ull << 30;
  large.largeSizes = true;
  pack::FileBlockFields unknown;
  unknown.name = BytesOf("unknown");
  unknown.unpackedSize = 0xFFFFFFFFu;
  const std::string path = folder_ / "sizes.vnk";
  testing::WriteBytes(path, testing::RawArchive({pack::BuildFileBlock(large), pack::BuildFileBlock(unknown),
                                                 testing::EndBlock()}));
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(reader.fileHeader.unpackedSize64, 5ull << 30);
  reader.SkipToNextBlock();
  ASSERT_GT(reader.ReadHeader(), 0);
  // An all-ones 32-bit size without the large-size flag is read as unknown: the low word becomes 0
  // and the high word 0x7FFFFFFF, giving 0x7FFFFFFF << 32 as the 64-bit size.
  EXPECT_EQ(reader.fileHeader.unpackedSize, 0u);
  EXPECT_EQ(reader.fileHeader.unpackedSizeHigh, 0x7FFFFFFFu);
  EXPECT_EQ(reader.fileHeader.unpackedSize64, 0x7FFFFFFFull << 32);
}

// Blocks of rare or unknown types, an old comment inside the main block, and a file block with
// extra bytes must all be walked past with no error line.
TEST_F(ArchiveReaderTest, UnusualBlocksArePassedOver) {
  pack::MainBlockFields main;
  pack::OldCommentFields oldComment;
  oldComment.text = BytesOf("old comment");
  main.embeddedBlock = pack::BuildOldCommentBlock(oldComment);
  pack::OtherBlockFields authenticity;
  authenticity.blockType = kOldAuthenticityBlock;
  pack::OtherBlockFields unknown;
  unknown.blockType = 0x7E;
  unknown.data = BytesOf("opaque data of an unknown block");
  pack::FileBlockFields extra;
  extra.extraBytes = BytesOf("outside the check");
  const std::string path = folder_ / "unusual.vnk";
  testing::WriteBytes(path, testing::RawArchive({pack::BuildOtherBlock(authenticity), pack::BuildOtherBlock(unknown),
                                                 testing::ServiceBlock("AV", {}),
                                                 testing::StoredFileBlock("after", "data", extra),
                                                 testing::EndBlock()},
                                                main));
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  EXPECT_TRUE(reader.hasComment);  // the old comment flag
  std::vector<uint32_t> types;
  while (reader.ReadHeader() > 0) {
    types.push_back(reader.lastBlockType);
    reader.SkipToNextBlock();
  }
  // The unknown type 0x7E is listed like any other, which shows its data was skipped and the walk
  // carried on to the file after it.
  EXPECT_EQ(types, (std::vector<uint32_t>{0x76, 0x7E, kServiceBlock, kFileBlock, kEndBlock}));
  EXPECT_STREQ(reader.fileHeader.name, "after");
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_FALSE(reader.brokenHeader);
}

// What goes wrong in an archive, what the reader says and what it stores.
struct FailureCase {
  const char* what;
  Bytes archive;
  bool probes;                   // ProbeArchive(false) succeeds
  std::vector<std::string> errors;
  ExitCode code;
  bool broken;
};

// The damaged block comes after a good file: the pre-scan of the opening
// stops at the first file, so only the walk meets the damage.
Bytes AfterGoodFile(const std::vector<Bytes>& blocks) {
  std::vector<Bytes> all = {testing::StoredFileBlock("ok", "fine")};
  all.insert(all.end(), blocks.begin(), blocks.end());
  return testing::RawArchive(all);
}

Bytes WithCorruptFileCrc() {
  pack::FileBlockFields fields;
  // Only the stored header CRC is wrong; the table expects the name to be reported, a warning exit
  // code, brokenHeader set, and the walk to go on.
  fields.overrides.headerCrc = 0x1234;
  return AfterGoodFile({testing::StoredFileBlock("bad.txt", "data", fields), testing::EndBlock()});
}

Bytes WithTinyHeader() {
  pack::FileBlockFields fields;
  // The declared header size, 5, is below the 7 bytes the table gives as the least a header may
  // have.
  fields.overrides.headerSize = 5;
  return AfterGoodFile({testing::StoredFileBlock("x", "data", fields)});
}

Bytes WithShortHeader() {
  // The 64-bit size flag announces 8 bytes the header does not have.
  pack::FileBlockFields fields;
  fields.overrides.blockFlags = kFileLargeSizes;
  return AfterGoodFile({testing::StoredFileBlock("abc", "", fields)});
}

Bytes Truncated() {
  // 100 data bytes, of which the last 50 are cut off, so the header survives whole and only the
  // data runs short.
  Bytes archive = AfterGoodFile({testing::StoredFileBlock("t.txt", std::string(100, 't'))});
  archive.resize(archive.size() - 50);
  return archive;
}

Bytes WithCutHeader() {
  Bytes archive = AfterGoodFile({testing::StoredFileBlock("cut.txt", "data")});
  // The block ends with 4 data bytes, so cutting 10 also removes the last 6 bytes of the header
  // itself.
  archive.resize(archive.size() - 10);
  return archive;
}

Bytes WithBadMainCrc() {
  pack::MainBlockFields main;
  // With a main block CRC of 0, ProbeArchive(false) refuses the archive. The table expects one
  // error line but an exit code still Ok.
  main.overrides.headerCrc = 0;
  return testing::RawArchive({testing::StoredFileBlock("a", "b"), testing::EndBlock()}, main);
}

Bytes WithEncryptionVersion(uint8_t version) {
  pack::MainBlockFields main;
  main.encryptionVersion = version;
  // The table draws the line at 36: that value opens normally, while 37 is refused with a warning
  // exit code and no error line.
  return testing::RawArchive({testing::EndBlock()}, main);
}

Bytes MarkerOnly() {
  Bytes archive = pack::BuildMarker();
  // The marker followed by only 3 zero bytes, too few for a main block.
  archive.resize(archive.size() + 3, 0);
  return archive;
}

class ArchiveFailureTest : public ArchiveReaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ArchiveFailureTest, ReportsAndStores) {
  const FailureCase& c = GetParam();
  const std::string path = folder_ / "case.vnk";
  testing::WriteBytes(path, c.archive);
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenReporting(path.c_str()));
  // When the probe fails, nothing is walked, so only the lines written by the probe count.
  ASSERT_EQ(reader.ProbeArchive(false), c.probes) << c.what;
  if (c.probes) {
    while (reader.IsOpen() && reader.ReadHeader() > 0) reader.SkipToNextBlock();
  }
  EXPECT_EQ(ErrorLines(), c.errors) << c.what;
  EXPECT_EQ(run().ExitCodeSoFar(), c.code) << c.what;
  EXPECT_EQ(reader.brokenHeader, c.broken) << c.what;
}

// Cases are named by index, because gtest names allow only letters, digits and underscores, and
// the descriptions have spaces and quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveFailureTest,
    ::testing::Values(
        FailureCase{"file header CRC wrong: reported, still read", WithCorruptFileCrc(), true,
                    {"The file \"bad.txt\" header is corrupt"}, ExitCode::Warning, true},
        FailureCase{"header size below 7", WithTinyHeader(), true, {"The file \"???\" header is corrupt"},
                    ExitCode::BadCrc, true},
        FailureCase{"header shorter than its flags announce", WithShortHeader(), true,
                    {"The file \"???\" header is corrupt"}, ExitCode::BadCrc, true},
        FailureCase{"data cut off", Truncated(), true, {"Unexpected end of archive"}, ExitCode::Warning, false},
        FailureCase{"header cut off", WithCutHeader(), true, {"Unexpected end of archive"}, ExitCode::Warning, false},
        FailureCase{"main block CRC wrong", WithBadMainCrc(), false, {"The archive header is corrupt"}, ExitCode::Ok,
                    false},
        FailureCase{"encryption version above 36", WithEncryptionVersion(37), false, {}, ExitCode::Warning, false},
        FailureCase{"encryption version 36", WithEncryptionVersion(36), true, {}, ExitCode::Ok, false},
        FailureCase{"a marker and a cut main block", MarkerOnly(), false, {"Unexpected end of archive"},
                    ExitCode::Warning, false},
        FailureCase{"no marker at all", testing::BytesOf(std::string(5000, 'z')), false, {}, ExitCode::Ok, false}),
    [](const ::testing::TestParamInfo<FailureCase>& caseInfo) { return "Case" + std::to_string(caseInfo.index); });

// The opening's pre-scan reads the blocks up to the first file, so damage
// there is reported by the pre-scan and again by the walk.
TEST_F(ArchiveReaderTest, DamageRightAfterTheMainBlockIsSeenByThePreScanToo) {
  // The bad header is the first block after the main block and no end block follows, so the
  // pre-scan run while opening reaches it.
  const std::string path = folder_ / "early.vnk";
  pack::FileBlockFields fields;
  fields.overrides.headerCrc = 0x1234;
  testing::WriteBytes(path, testing::RawArchive({testing::StoredFileBlock("bad.txt", "data", fields)}));
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path));
  // One line from the pre-scan while opening, then a second when the walk reads the same header.
  EXPECT_EQ(ErrorLines().size(), 1u);
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_EQ(ErrorLines().size(), 2u);
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Warning);
}

// The same bad main CRC that the table refuses is accepted here, and the file after it is still
// read.
TEST_F(ArchiveReaderTest, BrokenMainBlockIsAcceptedWhenAsked) {
  const std::string path = folder_ / "main.vnk";
  testing::WriteBytes(path, WithBadMainCrc());
  ArchiveReader reader(run());
  ASSERT_TRUE(Open(reader, path, true));
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.fileHeader.name, "a");
}

// Text with no marker: OpenChecked reports the format error itself and leaves the reader closed.
TEST_F(ArchiveReaderTest, OpenCheckedReportsUnknownFormat) {
  const std::string path = folder_ / "nothing.exe";
  TestFolder::Write(path, std::string(2000, 'x'));
  ArchiveReader reader(run());
  EXPECT_FALSE(reader.OpenChecked(path.c_str(), nullptr));
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"The archive is either in unknown format or damaged"});
  EXPECT_FALSE(reader.IsOpen());
}

// The self-extractor search: the marker must lie wholly within the first
// 524,279 bytes, and the first archive found is the one read.
struct SfxCase {
  // The number of 'M' bytes written before the archive, and whether the probe should find it.
  size_t prefixSize;
  bool found;
};

class SfxSearchTest : public ArchiveReaderTest, public ::testing::WithParamInterface<SfxCase> {};

TEST_P(SfxSearchTest, FindsTheMarkerOnlyInsideTheWindow) {
  const SfxCase& c = GetParam();
  Bytes file(c.prefixSize, 'M');
  // Two archives one after the other: reading "first" shows that the search stops at the earliest
  // marker.
  pack::PutBytes(file, testing::RawArchive({testing::StoredFileBlock("first", "1"), testing::EndBlock()}));
  pack::PutBytes(file, testing::RawArchive({testing::StoredFileBlock("second", "2"), testing::EndBlock()}));
  const std::string path = folder_ / "setup.exe";
  testing::WriteBytes(path, file);
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenReporting(path.c_str()));
  ASSERT_EQ(reader.ProbeArchive(false), c.found);
  if (!c.found) return;
  // sfxOffset is where the marker begins, which equals the length of the prefix.
  EXPECT_EQ(reader.sfxOffset, c.prefixSize);
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.fileHeader.name, "first");
}

// 0 and 100,864 lie well inside the window, while 524,272 and 524,273 sit on either side of its
// end. One more byte of prefix pushes the marker's end past 524,279 bytes.
INSTANTIATE_TEST_SUITE_P(Offsets, SfxSearchTest,
                         ::testing::Values(SfxCase{0, true}, SfxCase{100864, true}, SfxCase{524272, true},
                                           SfxCase{524273, false}));

}  // namespace
}  // namespace vnk
