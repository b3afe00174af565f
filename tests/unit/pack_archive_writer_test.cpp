// Whole archives from the high-level writer, walked block by block with the
// test-side walker: layout, flags, CRCs, and volumes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pack/archive_writer.h"
#include "pack_block_walker.h"

namespace vnk::pack {
namespace {

using packtest::CrcOf;
using packtest::WalkBlocks;
using packtest::WalkedBlock;

// Deterministic test bytes: each is seed + 7i + i/256, cut to 8 bits. The i/256 term shifts the
// pattern every 256 bytes, so blocks do not simply repeat. With seed 1, byte 0 is 1, byte 1 is 8,
// and byte 256 is (1 + 1792 + 1) mod 256 = 2.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes data(size);
  for (size_t i = 0; i < size; i++) data[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return data;
}

// Every entry gets the same modification time, 2023-06-15 13:45:31 plus 1234567 ticks. The layout
// test checks its DOS form and the extended-time flag against it.
Entry FileEntry(const std::string& name, Bytes data) {
  Entry entry;
  entry.name = name;
  entry.data = std::move(data);
  entry.times.modification = {2023, 6, 15, 13, 45, 31, 1234567};
  return entry;
}

// A folder has no data, the directory flag and the directory attribute; it shares the fixed time
// of FileEntry.
Entry FolderEntry(const std::string& name) {
  Entry entry = FileEntry(name, {});
  entry.isDirectory = true;
  entry.attributes = kAttributeDirectory;
  return entry;
}

// Writes the entries into memory volumes; fails the test on any error.
std::vector<Bytes> WriteArchive(const ArchiveOptions& options, const std::vector<Entry>& entries) {
  // Collects each volume the writer produced in memory. A failed write still returns whatever was
  // gathered, so callers see the test failure and may get an empty list.
  std::vector<Bytes> volumes;
  std::string error;
  EXPECT_TRUE(WriteArchiveToMemory(options, entries, volumes, error)) << error;
  return volumes;
}

// Keeps the blocks of one header type in their archive order, so a test can index the file blocks
// alone.
std::vector<WalkedBlock> BlocksOfType(const std::vector<WalkedBlock>& blocks, uint8_t type) {
  std::vector<WalkedBlock> found;
  for (const WalkedBlock& block : blocks) {
    if (block.type == type) found.push_back(block);
  }
  return found;
}

// One folder and one 300-byte file with default options give one volume: marker, main block,
// folder block, file block and end block.
TEST(PackArchiveWriter, PlainArchiveLayout) {
  Bytes data = Pattern(300, 1);
  std::vector<Bytes> volumes = WriteArchive({}, {FolderEntry("docs"), FileEntry("docs/readme.txt", data)});
  ASSERT_EQ(volumes.size(), 1u);
  const Bytes& archive = volumes[0];
  // The archive opens with the 7-byte marker; the block walk that follows starts after it.
  EXPECT_EQ(Bytes(archive.begin(), archive.begin() + 7), BuildMarker());
  std::vector<WalkedBlock> blocks = WalkBlocks(archive);
  // Four blocks: main, folder, file and end, in that order.
  ASSERT_EQ(blocks.size(), 4u);

  EXPECT_EQ(blocks[0].type, 0x73);
  EXPECT_EQ(blocks[0].flags, 0);
  EXPECT_EQ(blocks[0].headerSize, 13);

  const WalkedBlock& folder = blocks[1];
  EXPECT_EQ(folder.type, 0x74);
  // All three bits of the 0x00E0 field are set on the folder block; the other flags are not
  // checked.
  EXPECT_EQ(folder.flags & 0x00E0, 0x00E0);
  EXPECT_EQ(folder.NameText(), "docs");
  EXPECT_EQ(folder.attributes, 0x10u);
  EXPECT_EQ(folder.packedSize, 0u);

  const WalkedBlock& file = blocks[2];
  EXPECT_EQ(file.flags, 0x1000);  // extended time only
  EXPECT_EQ(file.NameText(), "docs\\readme.txt");
  // Packed and unpacked sizes match because the default method stores the data, and the method
  // byte 0x30 is checked below.
  EXPECT_EQ(file.packedSize, 300u);
  EXPECT_EQ(file.unpackedSize, 300u);
  EXPECT_EQ(file.hostSystem, 2);
  // The data CRC covers the whole file, byte 0 to 300.
  EXPECT_EQ(file.dataCrc, CrcOf(data, 0, data.size()));
  EXPECT_EQ(file.unpackVersion, 29);
  EXPECT_EQ(file.method, 0x30);
  EXPECT_EQ(file.attributes, 0x20u);
  // DOS date (2023-1980)<<9 | 6<<5 | 15 = 0x56CF; time 13<<11 | 45<<5 | 31/2 = 0x6DAF. The odd
  // second is rounded down to 30 here and kept by the extended time.
  EXPECT_EQ(file.modTimeDos, 0x56CF6DAFu);
  EXPECT_EQ(file.Data(archive), data);

  EXPECT_EQ(blocks[3].type, 0x7B);
  EXPECT_EQ(blocks[3].flags, 0);
  // The end block is 7 bytes and closes the archive, with nothing after it.
  EXPECT_EQ(blocks[3].offset + 7, archive.size());
  for (const WalkedBlock& block : blocks) EXPECT_TRUE(block.HeaderCrcMatches(archive)) << int(block.type);
}

// Solid archives set 0x0008 on the main block. The 0x0010 flag goes on file blocks from the second
// real file on. Folders never get it, and the empty last file still does.
TEST(PackArchiveWriter, SolidFlagsMarkEveryFileAfterTheFirst) {
  ArchiveOptions options;
  options.solid = true;
  std::vector<Bytes> volumes = WriteArchive(
      options, {FolderEntry("d"), FileEntry("d/1", Pattern(5, 1)), FolderEntry("e"), FileEntry("e/2", Pattern(5, 2)),
                FileEntry("e/3", {})});
  std::vector<WalkedBlock> blocks = WalkBlocks(volumes[0]);
  EXPECT_EQ(blocks[0].flags, 0x0008);
  std::vector<uint16_t> solidBits;
  for (const WalkedBlock& file : BlocksOfType(blocks, 0x74)) solidBits.push_back(file.flags & 0x0010);
  // Entries in order: folder d, d/1, folder e, e/2, e/3. Only e/2 and e/3 follow a file that was
  // already packed.
  EXPECT_EQ(solidBits, (std::vector<uint16_t>{0, 0, 0, 0x0010, 0x0010}));
}

// A comment becomes a CMT service block right after the main block. Both a raw byte comment with a
// zero inside and a UTF-16 one must come back byte for byte. Their attributes are 0 and 1.
TEST(PackArchiveWriter, CommentIsTheFirstServiceBlock) {
  struct Case {
    Comment comment;
    uint32_t attributes;
  } cases[] = {
      {{{'a', 'b', 0, 'c'}, false}, 0},
      {{Utf16LeBytes(u"Path=C:\\x"), true}, 1},
  };
  for (const Case& c : cases) {
    ArchiveOptions options;
    options.comment = c.comment;
    std::vector<Bytes> volumes = WriteArchive(options, {FileEntry("f", Pattern(3, 1))});
    std::vector<WalkedBlock> blocks = WalkBlocks(volumes[0]);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].flags & 0x0002, 0) << "the old-comment flag would hide the block";
    const WalkedBlock& comment = blocks[1];
    EXPECT_EQ(comment.type, 0x7A);
    EXPECT_EQ(comment.NameText(), "CMT");
    EXPECT_EQ(comment.attributes, c.attributes);
    // 32 fixed header bytes plus the 3-byte name.
    EXPECT_EQ(comment.headerSize, 32 + 3);  // no sub-data
    EXPECT_EQ(comment.Data(volumes[0]), c.comment.text);
    EXPECT_EQ(comment.unpackedSize, c.comment.text.size());
    EXPECT_EQ(comment.dataCrc, CrcOf(c.comment.text, 0, c.comment.text.size()));
    EXPECT_TRUE(comment.HeaderCrcMatches(volumes[0]));
  }
}

// Service blocks are written in the order listed, right after their owner: main, file, ACL, STM,
// end.
TEST(PackArchiveWriter, ServiceBlocksFollowTheirFile) {
  Entry file = FileEntry("f", Pattern(4, 1));
  Bytes streamName = Utf16LeBytes(u"info");
  file.services = {{"ACL", {}, Pattern(20, 3), 0}, {"STM", streamName, Pattern(6, 4), 0}};
  std::vector<Bytes> volumes = WriteArchive({}, {file});
  std::vector<WalkedBlock> blocks = WalkBlocks(volumes[0]);
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[2].NameText(), "ACL");
  EXPECT_EQ(blocks[2].Data(volumes[0]), Pattern(20, 3));
  const WalkedBlock& stream = blocks[3];
  EXPECT_EQ(stream.NameText(), "STM");
  // Sub-data fills the header between the name and its end.
  EXPECT_EQ(stream.headerSize, 32 + 3 + streamName.size());
  // The sub-data starts at 35 (32 fixed bytes plus "STM") and runs up to the data offset.
  EXPECT_EQ(Bytes(volumes[0].begin() + stream.offset + 35, volumes[0].begin() + stream.dataOffset), streamName);
  EXPECT_EQ(stream.dataCrc, CrcOf(Pattern(6, 4), 0, 6));
}

// Slashes become backslashes in every form. Only OemWithUnicode with a non-ASCII name and Utf8 set
// the 0x0200 flag.
TEST(PackArchiveWriter, NamesTakeTheirFormAndBackslashes) {
  struct Case {
    NameForm form;
    std::string name;
    uint16_t unicodeFlag;
    std::string storedStart;
  } cases[] = {
      {NameForm::OemWithUnicode, "a/b\\c.txt", 0, "a\\b\\c.txt"},
      {NameForm::OemWithUnicode, "d/h\xC3\xA9", 0x0200, std::string("d\\h\x82\0", 5)},
      {NameForm::Utf8, "d/h\xC3\xA9", 0x0200, "d\\h\xC3\xA9"},
      {NameForm::Oem, "d/h\xC3\xA9", 0, "d\\h\x82"},
  };
  for (const Case& c : cases) {
    ArchiveOptions options;
    options.nameForm = c.form;
    std::vector<Bytes> volumes = WriteArchive(options, {FileEntry(c.name, {})});
    // Block 1 is the file, right after the main block.
    WalkedBlock file = WalkBlocks(volumes[0])[1];
    EXPECT_EQ(file.flags & 0x0200, c.unicodeFlag) << c.name;
    EXPECT_EQ(file.NameText().substr(0, c.storedStart.size()), c.storedStart) << c.name;
  }
}

TEST(PackArchiveWriter, RefusesNamesTheReaderCannotHold) {
  // An empty name, invalid UTF-8 (a lead byte followed by "("), an embedded zero, and a 1024-byte
  // name. Each one must be refused with an error text.
  const std::string names[] = {"", "bad\xC3(", std::string("nul\0x", 5), std::string(1024, 'n')};
  for (const std::string& name : names) {
    // A fresh writer for each name, so one refusal does not affect the next case.
    MemoryVolumes sink;
    StoredMethod method;
    ArchiveWriter writer(sink, method, {});
    ASSERT_TRUE(writer.Begin());
    EXPECT_FALSE(writer.Add(FileEntry(name, {}))) << name.size();
    EXPECT_FALSE(writer.Error().empty());
  }
}

// Checks every volume of a split archive and returns each file's data put
// together from its parts.
std::vector<Bytes> CheckVolumes(const std::vector<Bytes>& volumes, const ArchiveOptions& options) {
  std::vector<Bytes> files;
  std::vector<std::vector<uint64_t>> unpackedSizes;  // as each part of each file states it
  bool continuing = false;
  for (size_t v = 0; v < volumes.size(); v++) {
    const Bytes& volume = volumes[v];
    // Only the first volume may carry a prefix before its marker.
    size_t markerAt = v == 0 ? options.firstVolumePrefix.size() : 0;
    EXPECT_LE(volume.size(), options.volumeSize) << "volume " << v;
    EXPECT_EQ(Bytes(volume.begin() + markerAt, volume.begin() + markerAt + 7), BuildMarker());
    std::vector<WalkedBlock> blocks = WalkBlocks(volume, markerAt);
    // The main block flags are 0x0001 for every volume, plus 0x0010 under new naming.
    EXPECT_EQ(blocks.front().flags, options.naming == VolumeNaming::New ? 0x0011 : 0x0001);
    const WalkedBlock& end = blocks.back();
    EXPECT_EQ(end.type, 0x7B);
    EXPECT_EQ(end.volumeNumber, v);
    // 0x0001 on the end block marks that another volume follows; the last volume has 0x0008 alone.
    EXPECT_EQ(end.flags, v + 1 < volumes.size() ? 0x0009 : 0x0008);
    EXPECT_EQ(end.offset + end.headerSize, volume.size());
    // Skips the main block and the end block; everything between them is a file part.
    for (size_t b = 1; b + 1 < blocks.size(); b++) {
      const WalkedBlock& part = blocks[b];
      EXPECT_TRUE(part.HeaderCrcMatches(volume));
      // A continued part is the first block of its volume.
      EXPECT_EQ((part.flags & 0x0001) != 0, continuing && b == 1) << "volume " << v << " block " << b;
      // Without the continued-from-before flag (0x0001), a part starts a new file.
      if (!(part.flags & 0x0001)) {
        files.emplace_back();
        unpackedSizes.emplace_back();
      }
      unpackedSizes.back().push_back(part.unpackedSize);
      Bytes bytes = part.Data(volume);
      files.back().insert(files.back().end(), bytes.begin(), bytes.end());
      // 0x0002 marks a part that goes on in the next volume.
      continuing = part.flags & 0x0002;
      EXPECT_TRUE(!continuing || b + 2 == blocks.size()) << "a part that goes on ends its volume";
      // A part that goes on carries the CRC of its own bytes. A file's last part carries the CRC
      // of the whole joined file.
      EXPECT_EQ(part.dataCrc, continuing ? CrcOf(bytes, 0, bytes.size()) : CrcOf(files.back(), 0, files.back().size()))
          << "volume " << v << " block " << b;
    }
  }
  // The last volume must not end partway through a file.
  EXPECT_FALSE(continuing);
  for (size_t f = 0; f < files.size(); f++) {
    for (uint64_t size : unpackedSizes[f]) EXPECT_EQ(size, files[f].size()) << "every part states the whole size";
  }
  return files;
}

TEST(PackArchiveWriter, VolumesSplitPackedDataOfAnyEntry) {
  struct Case {
    const char* what;
    uint64_t volumeSize;
    VolumeNaming naming;
    size_t prefixSize;
    std::vector<size_t> fileSizes;
    // For "fileN", a volume holds volumeSize - 71 data bytes. 1000 bytes at 200 per volume gives
    // 129 per volume, so 1000/129 rounds up to 8. With a 900-byte prefix, volume one holds 1000 -
    // 900 - 71 = 29 bytes, and the rest fit in volume two.
    size_t expectedVolumes;
  } cases[] = {
      {"everything fits one volume", 10000, VolumeNaming::New, 0, {100, 200}, 1},
      {"one large file over many volumes", 200, VolumeNaming::New, 0, {1000}, 8},
      {"old names, files split and whole", 300, VolumeNaming::Old, 0, {150, 400, 0, 10}, 3},
      // Marker 7, main block 13, file header 42 (5-byte name, 5-byte extended
      // time), end block 9: each volume holds one byte of data.
      {"parts of one byte", 72, VolumeNaming::New, 0, {3}, 3},
      {"module in the first volume", 1000, VolumeNaming::New, 900, {500}, 2},
  };
  for (const Case& c : cases) {
    ArchiveOptions options;
    options.volumeSize = c.volumeSize;
    options.naming = c.naming;
    // Filled with 'M'. An empty prefix is used where the case gives size 0.
    options.firstVolumePrefix = Bytes(c.prefixSize, 'M');
    std::vector<Entry> entries;
    std::vector<Bytes> expected;
    for (size_t i = 0; i < c.fileSizes.size(); i++) {
      expected.push_back(Pattern(c.fileSizes[i], static_cast<uint8_t>(i)));
      entries.push_back(FileEntry("file" + std::to_string(i), expected.back()));
    }
    SCOPED_TRACE(c.what);
    std::vector<Bytes> volumes = WriteArchive(options, entries);
    EXPECT_EQ(volumes.size(), c.expectedVolumes);
    EXPECT_EQ(Bytes(volumes[0].begin(), volumes[0].begin() + c.prefixSize), options.firstVolumePrefix);
    EXPECT_EQ(CheckVolumes(volumes, options), expected);
  }
}

TEST(PackArchiveWriter, RefusesVolumesTooSmallForABlock) {
  ArchiveOptions options;
  // 72 is the least that holds one data byte, as in the one-byte-parts case above, so 71 leaves no
  // room and Add must fail.
  options.volumeSize = 71;  // marker, main block, a 42-byte header and the end block take 71
  MemoryVolumes sink;
  StoredMethod method;
  ArchiveWriter writer(sink, method, options);
  ASSERT_TRUE(writer.Begin());
  EXPECT_FALSE(writer.Add(FileEntry("file0", Pattern(3, 0))));
  EXPECT_NE(writer.Error().find("too small"), std::string::npos) << writer.Error();
}

// A stored file taken through a reader gives the very bytes that the whole
// file in memory gives, in one archive and cut into volumes; a read that
// fails stops the writer.
TEST(PackArchiveWriter, StreamedStoredFilesMatchWholeOnes) {
  const Bytes data = Pattern(5000, 7);
  // Size 0 gives one archive; 1500 cuts it into volumes.
  for (uint64_t volumeSize : {uint64_t{0}, uint64_t{1500}}) {
    SCOPED_TRACE(volumeSize);
    ArchiveOptions options;
    options.volumeSize = volumeSize;
    const std::vector<Bytes> whole = WriteArchive(options, {FileEntry("a.bin", data), FileEntry("b.bin", data)});
    MemoryVolumes sink;
    StoredMethod method;
    ArchiveWriter writer(sink, method, options);
    ASSERT_TRUE(writer.Begin());
    // Copies the requested slice of data at the requested offset. It assumes the writer asks only
    // within the stated size.
    const ArchiveWriter::DataReader read = [&](uint64_t offset, uint8_t* buffer, size_t size) {
      std::copy(data.begin() + static_cast<ptrdiff_t>(offset), data.begin() + static_cast<ptrdiff_t>(offset + size),
                buffer);
      return true;
    };
    // The entry carries no data. The writer learns the size from the argument and pulls the bytes
    // through the reader.
    ASSERT_TRUE(writer.AddFile(FileEntry("a.bin", {}), data.size(), read));
    ASSERT_TRUE(writer.AddFile(FileEntry("b.bin", {}), data.size(), read));
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(sink.volumes, whole);
  }
  MemoryVolumes sink;
  StoredMethod method;
  ArchiveWriter writer(sink, method, {});
  ASSERT_TRUE(writer.Begin());
  // A reader that always fails makes AddFile return false.
  EXPECT_FALSE(writer.AddFile(FileEntry("c.bin", {}), 10, [](uint64_t, uint8_t*, size_t) { return false; }));
}

// Text-like bytes with repeats near and far, `size` of them.
Bytes Phrases(size_t size, uint32_t seed) {
  // A linear congruential generator picks one of the 8 words from bits 16 and up. When bits 8 and
  // up are divisible by 5, a raw byte from the top bits is added. The result is cut to exactly
  // `size` bytes, splitting the last word if needed.
  static const char* kWords[] = {"volume ", "entry ", "the ", "packed ", "window ", "of ", "\n", "0x7F, "};
  Bytes out;
  uint32_t state = seed;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    const char* word = kWords[(state >> 16) % 8];
    out.insert(out.end(), word, word + std::strlen(word));
    if ((state >> 8) % 5 == 0) out.push_back(static_cast<uint8_t>(state >> 24));
  }
  out.resize(size);
  return out;
}

// Files queued on threads are packed side by side (or, solid, in order)
// and written in the order queued: the very archive of no threads at all,
// for any number of threads.
TEST(PackArchiveWriter, ThreadsDoNotChangeTheArchive) {
  std::vector<Entry> entries = {FolderEntry("docs"), FileEntry("docs/big.txt", Phrases(300000, 1))};
  for (uint32_t i = 0; i < 12; i++) entries.push_back(FileEntry("docs/f" + std::to_string(i), Phrases(3000 + 997 * i, i)));
  entries.push_back(FileEntry("docs/empty", {}));
  for (bool solid : {false, true}) {
    ArchiveOptions options;
    options.solid = solid;
    std::vector<Bytes> single;
    for (unsigned threads : {0u, 1u, 4u}) {
      SCOPED_TRACE(std::string(solid ? "solid, " : "") + std::to_string(threads) + " threads");
      // The pool always has at least one thread, but it is handed to the method and the writer
      // only when threads is non-zero.
      TaskPool pool(threads ? threads : 1);
      MemoryVolumes sink;
      const auto method = MakePackingMethod("best", FilterSettings(), threads ? &pool : nullptr);
      ArchiveWriter writer(sink, *method, options);
      // Each queued task gets its own method from this factory, made with the same settings as the
      // main one.
      if (threads) writer.UseThreads(pool, [&pool] { return MakePackingMethod("best", FilterSettings(), &pool); });
      bool ok = writer.Begin();
      for (const Entry& entry : entries) ok = ok && writer.Add(entry);
      ASSERT_TRUE(ok && writer.Finish()) << writer.Error();
      // The 0-thread run comes first in the list, so `single` is set before any threaded run is
      // compared against it. It is reset for each solid setting.
      if (threads == 0) single = sink.volumes;
      EXPECT_EQ(sink.volumes, single);
    }
  }
}

// A queued file that cannot be read fails the archive with its reader's
// message, however many files wait behind it.
TEST(PackArchiveWriter, AQueuedFileThatCannotBeReadFailsTheArchive) {
  TaskPool pool(3);
  MemoryVolumes sink;
  const auto method = MakePackingMethod("normal");
  ArchiveWriter writer(sink, *method, {});
  writer.UseThreads(pool, [] { return MakePackingMethod("normal"); });
  ASSERT_TRUE(writer.Begin());
  const Bytes data = Phrases(50000, 3);
  const DataReader fine = MemoryReader(data.data(), data.size());
  // Works like `fine` until a read reaches byte 20000, then fails for good. So b fails partway
  // through its 50000 bytes.
  const DataReader failing = [&](uint64_t offset, uint8_t* buffer, size_t size) {
    return offset + size < 20000 && fine(offset, buffer, size);
  };
  bool ok = writer.QueueFile(FileEntry("a", {}), {data.size(), fine, nullptr}) &&
            writer.QueueFile(FileEntry("b", {}), {data.size(), failing, [] { return std::string("b: gone"); }});
  for (int i = 0; ok && i < 20; i++) ok = writer.QueueFile(FileEntry("c" + std::to_string(i), {}), {data.size(), fine, nullptr});
  // The failure may show up while queueing or only at Finish; either way the archive must not
  // succeed.
  EXPECT_FALSE(ok && writer.Finish());
  EXPECT_EQ(writer.Error(), "b: gone");
}

class PackFileVolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test, named after the test; it is cleared before use and removed afterward.
    folder_ = std::filesystem::temp_directory_path() /
              ("vnk_pack_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  Bytes ContentsOf(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder_;
};

TEST_F(PackFileVolumesTest, VolumesAppearUnderTheirNamesOnlyWhenComplete) {
  // Under new naming, a second BeginVolume names the next volume part2. The last argument is
  // false, so existing files are not overwritten.
  FileVolumes sink(PathOf("set.part1.vnk"), VolumeNaming::New, false);
  ASSERT_TRUE(sink.BeginVolume());
  ASSERT_TRUE(sink.Write(Bytes{1, 2}));
  ASSERT_TRUE(sink.BeginVolume());
  ASSERT_TRUE(sink.Write(Bytes{3}));
  // Before Commit both volumes exist only under temporary names.
  EXPECT_EQ(FolderContents().size(), 2u);
  EXPECT_TRUE(FolderContents()[0].find(".tmp") != std::string::npos);
  ASSERT_TRUE(sink.Commit()) << sink.Error();
  EXPECT_EQ(FolderContents(), (std::vector<std::string>{"set.part1.vnk", "set.part2.vnk"}));
  EXPECT_EQ(ContentsOf("set.part2.vnk"), Bytes{3});
}

TEST_F(PackFileVolumesTest, AbandonedOrRefusedWritesLeaveNothingBehind) {
  {
    FileVolumes sink(PathOf("a.vnk"), VolumeNaming::Old, false);
    ASSERT_TRUE(sink.BeginVolume());
    ASSERT_TRUE(sink.Write(Bytes{1}));
  }
  // The sink went out of scope without Commit, and its temporary file was removed.
  EXPECT_TRUE(FolderContents().empty());

  std::ofstream(PathOf("a.vnk")) << "old";
  FileVolumes refused(PathOf("a.vnk"), VolumeNaming::Old, false);
  // Without overwrite, an existing volume name is refused before anything is written, and the old
  // contents stay.
  EXPECT_FALSE(refused.BeginVolume());
  EXPECT_NE(refused.Error().find("already exists"), std::string::npos) << refused.Error();
  EXPECT_EQ(ContentsOf("a.vnk"), (Bytes{'o', 'l', 'd'}));

  // With overwrite set to true, Commit replaces the old file.
  FileVolumes forced(PathOf("a.vnk"), VolumeNaming::Old, true);
  ASSERT_TRUE(forced.BeginVolume());
  ASSERT_TRUE(forced.Write(Bytes{9}));
  ASSERT_TRUE(forced.Commit());
  EXPECT_EQ(ContentsOf("a.vnk"), Bytes{9});
}

// A volume name that is a symbolic link stays one: the volume is renamed
// over what the link names (a file in another folder, or a name not made
// yet), with its temporary file beside that.
TEST_F(PackFileVolumesTest, AVolumeNamedByALinkIsWrittenThroughIt) {
  std::filesystem::create_directory(folder_ / "real");
  std::ofstream(PathOf("real/old.vnk")) << "old";
  std::error_code error;
  // Relative targets resolve from the link's own folder. The first link shows whether the system
  // allows links at all.
  std::filesystem::create_symlink("real/old.vnk", folder_ / "to-old.vnk", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  // This link names a file that does not exist yet.
  std::filesystem::create_symlink("real/new.vnk", folder_ / "to-new.vnk");
  for (const char* link : {"to-old.vnk", "to-new.vnk"}) {
    FileVolumes sink(PathOf(link), VolumeNaming::Old, true);
    ASSERT_TRUE(sink.BeginVolume()) << sink.Error();
    ASSERT_TRUE(sink.Write(Bytes{7}));
    ASSERT_TRUE(sink.Commit()) << sink.Error();
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / link)) << link;
    EXPECT_EQ(ContentsOf(link), Bytes{7}) << link;
  }
  // The links are still links, and no temporary file was left beside them.
  EXPECT_EQ(FolderContents(), (std::vector<std::string>{"real", "to-new.vnk", "to-old.vnk"}));
  // real holds old.vnk and the newly made new.vnk; no temporary file is left there either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "real"), {}), 2);
}

}  // namespace
}  // namespace vnk::pack
