#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell_state.h"
#include "archive/archive_reader.h"
#include "archive_fixtures.h"
#include "crypt/crc32.h"
#include "engine_test.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "archive/item_source.h"
#include "unpack/data_path.h"
#include "unpack/unpacked_sink.h"

namespace vnk {
namespace {

using testing::gFakeUi;
using testing::TestFolder;

class VolumeReadingTest : public testing::EngineTest {
 protected:
  // An entry of 3,000 bytes spread over three volumes of 1,400 bytes.
  std::vector<std::string> WriteSplitArchive(const std::string& name, pack::VolumeNaming naming) {
    pack::ArchiveOptions options;
    options.volumeSize = 1400;
    options.naming = naming;
    std::vector<std::string> volumes = testing::WriteArchive(folder_ / name, {testing::FileEntry("big.bin", Data())}, options);
    EXPECT_EQ(volumes.size(), 3u);
    return volumes;
  }

  static std::string Data() {
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 + i / 256);
    return data;
  }

  // Opens the first volume, reads the entry's header and its data through
  // the data path, which changes volumes as it goes. True when the data came
  // out whole and its CRC matched; `volumeMissing` tells whether it stopped
  // at a missing volume.
  bool ReadSplitEntry(const std::string& first, bool* volumeMissing = nullptr) {
    ArchiveReader reader(run());
    EXPECT_TRUE(reader.OpenReporting(first.c_str()));
    EXPECT_TRUE(reader.ProbeArchive(false));
    EXPECT_GT(reader.ReadHeader(), 0);
    const FileHeader& header = reader.fileHeader;
    EXPECT_TRUE(header.Flags() & kFileContinuesInNext);
    std::string data(3000, '\0');
    ItemSource source(reader, header);
    UnpackedSink sink(run());
    sink.ToMemory(reinterpret_cast<uint8_t*>(data.data()), 3000);
    EXPECT_TRUE(CopyStored(source, sink, 3000));
    if (volumeMissing) *volumeMissing = source.VolumeMissing();
    return sink.BytesWritten() == 3000 && data == Data() && sink.Crc() == reader.fileHeader.dataCrc;
  }

  std::vector<std::string> InfoLines() const {
    std::vector<std::string> lines;
    for (const auto& line : gFakeUi.lines) {
      if (!line.isError) lines.push_back(line.text);
    }
    return lines;
  }

  TestFolder folder_;
};

TEST_F(VolumeReadingTest, EntrySplitAcrossThreeVolumesReadsAsOneStream) {
  for (pack::VolumeNaming naming : {pack::VolumeNaming::New, pack::VolumeNaming::Old}) {
    gFakeUi.Reset();
    std::vector<std::string> volumes = WriteSplitArchive(naming == pack::VolumeNaming::New ? "n.vnk" : "o.vnk", naming);
    bool volumeMissing = true;
    EXPECT_TRUE(ReadSplitEntry(volumes[0], &volumeMissing));
    EXPECT_FALSE(volumeMissing);
    const std::string lastName = volumes[2].substr(volumes[2].find_last_of('/') + 1);
    EXPECT_EQ(InfoLines().back(), "Extracting from " + lastName);
    EXPECT_TRUE(gFakeUi.questions.empty());
  }
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

TEST_F(VolumeReadingTest, MissingVolumeIsReportedAndReadingStops) {
  std::vector<std::string> volumes = WriteSplitArchive("m.vnk", pack::VolumeNaming::New);
  std::remove(volumes[1].c_str());
  bool volumeMissing = false;
  ReadSplitEntry(volumes[0], &volumeMissing);
  EXPECT_TRUE(volumeMissing);
  ASSERT_EQ(gFakeUi.questions.size(), 1u);  // the user was asked, and cancelled
  ASSERT_FALSE(gFakeUi.lines.empty());
  EXPECT_EQ(gFakeUi.lines.back().text, "The required volume is absent");
}

TEST_F(VolumeReadingTest, UserPointsToTheVolumesInAnotherFolder) {
  std::vector<std::string> volumes = WriteSplitArchive("u.vnk", pack::VolumeNaming::New);
  const std::string other = folder_ / "other";
  std::filesystem::create_directories(other);
  const std::string second = other + "/u.part2.vnk";
  std::rename(volumes[1].c_str(), second.c_str());
  std::rename(volumes[2].c_str(), (other + "/u.part3.vnk").c_str());
  gFakeUi.nextVolumeAnswers = {second};
  EXPECT_TRUE(ReadSplitEntry(volumes[0]));
  EXPECT_EQ(gFakeUi.questions.size(), 1u);  // the third follows from the second's name
}

TEST_F(VolumeReadingTest, OldSchemeNameIsTriedWithoutAsking) {
  // Volumes named by the old scheme, while the archive says new names. After
  // s.part1.v00 the new scheme counts on in the extension: s.part1.v01.
  std::vector<std::string> volumes = WriteSplitArchive("s.vnk", pack::VolumeNaming::New);
  std::rename(volumes[1].c_str(), (folder_ / "s.part1.v00").c_str());
  std::rename(volumes[2].c_str(), (folder_ / "s.part1.v01").c_str());
  EXPECT_TRUE(ReadSplitEntry(volumes[0]));
  EXPECT_TRUE(gFakeUi.questions.empty());
}

TEST_F(VolumeReadingTest, DamagedPartIsReportedByItsPackedCrc) {
  std::vector<std::string> volumes = WriteSplitArchive("d.vnk", pack::VolumeNaming::New);
  std::string first = TestFolder::Contents(volumes[0]);
  first[first.size() - 40] ^= 0x55;  // inside the entry's data, before the end block
  TestFolder::Write(volumes[0], first);
  bool volumeMissing = true;
  ReadSplitEntry(volumes[0], &volumeMissing);
  ASSERT_FALSE(gFakeUi.lines.empty());
  EXPECT_EQ(gFakeUi.lines[0].text, "Packed data CRC failed in big.bin");
  EXPECT_FALSE(volumeMissing);  // reading went on
}

// A volume that ends before its part of the entry does: the packed CRC of the
// part covers the bytes that arrived, not whatever the buffer held beyond
// them.
TEST_F(VolumeReadingTest, PackedCrcOfAShortVolumeCoversWhatWasRead) {
  std::vector<std::string> volumes = WriteSplitArchive("short.vnk", pack::VolumeNaming::New);
  std::filesystem::resize_file(volumes[0], std::filesystem::file_size(volumes[0]) - 100);
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenReporting(volumes[0].c_str()));
  ASSERT_TRUE(reader.ProbeArchive(false));
  ASSERT_GT(reader.ReadHeader(), 0);
  ItemSource source(reader, reader.fileHeader);
  std::vector<uint8_t> buffer(65536, 0xAA);
  const int32_t read = source.ReadPacked(buffer.data(), static_cast<uint32_t>(buffer.size()));
  ASSERT_GT(read, 0);
  ASSERT_LT(static_cast<uint64_t>(read), reader.fileHeader.packedSize64);  // the volume ended early
  EXPECT_EQ(source.PartCrcSoFar(), Crc32Update(0xFFFFFFFFu, buffer.data(), static_cast<size_t>(read)));
}

}  // namespace
}  // namespace vnk
