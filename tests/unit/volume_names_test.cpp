// The volume-naming rule that the reader follows from volume to volume and
// the writer names its volumes by: one table through both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "format/volume_names.h"
#include "pack/volume_names.h"

namespace vnk {
namespace {

using pack::VolumeNaming;

// One row of the shared table: the naming scheme, a volume name, and the name that both the reader
// and the writer must give as the next volume.
struct NextNameCase {
  VolumeNaming naming;
  const char* name;
  const char* next;
};

// Old-scheme rows: whatever the extension, or none, the next volume is ".v00". The counting then
// carries ".v09" to ".v10", ".v99" to ".w00" and ".999" to ".A00". Dots and backslashes in
// directory parts are not taken for the extension. New-scheme rows: the digit run that counts
// grows when it carries, as "part9" to "part10" and "part99" to "part100". With no digits at all,
// the first character counts up.
constexpr NextNameCase kNextNames[] = {
    {VolumeNaming::Old, "setup.exe", "setup.v00"},
    {VolumeNaming::Old, "setup.vnk", "setup.v00"},
    {VolumeNaming::Old, "setup.v00", "setup.v01"},
    {VolumeNaming::Old, "setup.v09", "setup.v10"},
    {VolumeNaming::Old, "setup.v99", "setup.w00"},
    {VolumeNaming::Old, "setup.999", "setup.A00"},
    {VolumeNaming::Old, "archive", "archive.v00"},
    {VolumeNaming::Old, "setup.", "setup.v00"},
    {VolumeNaming::Old, "out.d/setup.SFX", "out.d/setup.v00"},
    {VolumeNaming::Old, "C:\\x\\setup.SFX", "C:\\x\\setup.v00"},
    {VolumeNaming::Old, "dir.v1\\setup.", "dir.v1\\setup.v00"},
    {VolumeNaming::New, "setup.part1.exe", "setup.part2.vnk"},
    {VolumeNaming::New, "setup.part1.vnk", "setup.part2.vnk"},
    {VolumeNaming::New, "setup.part9.vnk", "setup.part10.vnk"},
    {VolumeNaming::New, "setup.part09.vnk", "setup.part10.vnk"},
    {VolumeNaming::New, "setup.part99.vnk", "setup.part100.vnk"},
    {VolumeNaming::New, "setup.part19.vnk", "setup.part20.vnk"},
    {VolumeNaming::New, "setup.vnk", "tetup.vnk"},  // no digits: the first character counts
    {VolumeNaming::New, "a.b1c2.vnk", "a.b2c2.vnk"},
    {VolumeNaming::New, "vol1of3.vnk", "vol1of4.vnk"},
    {VolumeNaming::New, "9.vnk", "10.vnk"},
    {VolumeNaming::New, "v1.0/setup.part1.vnk", "v1.0/setup.part2.vnk"},
};

// The reader changes a fixed char buffer in place and takes true for the old scheme. The writer
// returns a std::string. Each row checks both, so the two cannot drift apart.
TEST(VolumeNames, ReaderAndWriterGiveTheSameNextName) {
  for (const NextNameCase& c : kNextNames) {
    char name[1024];
    CopyString(name, c.name, sizeof name);
    MakeNextVolumeName(name, c.naming == VolumeNaming::Old);
    EXPECT_STREQ(name, c.next) << "reader, " << c.name;
    EXPECT_EQ(pack::NextVolumeName(c.name, c.naming), c.next) << "writer, " << c.name;
  }
}

// The volumes the writer names, from the name the user gave: the reader walks
// from each to the next, and finds the first from any later one.
TEST(VolumeNames, ReaderFollowsAndFindsTheFirstOfTheWritersVolumes) {
  struct Case {
    VolumeNaming naming;
    const char* archive;
  } cases[] = {{VolumeNaming::Old, "setup.vnk"}, {VolumeNaming::Old, "setup.exe"},
               {VolumeNaming::New, "setup.vnk"}, {VolumeNaming::New, "setup.exe"},
               {VolumeNaming::New, "setup"},     {VolumeNaming::New, "v1.0/setup"}};
  for (const Case& c : cases) {
    // Twelve names from the writer: the first and eleven successors. For the old scheme that is
    // setup.vnk, then .v00 up to .v10, which crosses the .v09 to .v10 carry. For the new scheme it
    // is part1 to part12, which crosses part9 to part10.
    std::vector<std::string> volumes{pack::FirstVolumeName(c.archive, c.naming)};
    while (volumes.size() < 12) volumes.push_back(pack::NextVolumeName(volumes.back(), c.naming));
    // Each name from the second on is checked two ways: it must be the reader's successor of the
    // name before it, and the reader must find the first volume from it.
    for (size_t i = 1; i < volumes.size(); i++) {
      char name[1024];
      CopyString(name, volumes[i - 1].c_str(), sizeof name);
      MakeNextVolumeName(name, c.naming == VolumeNaming::Old);
      EXPECT_EQ(volumes[i], name) << c.archive;
      char candidates[8][1024];
      // FirstVolumeCandidates fills at most 8 buffers and returns how many it filled. The test
      // passes if any one of them equals the first volume.
      const int count = FirstVolumeCandidates(volumes[i].c_str(), candidates, 8);
      bool found = false;
      for (int k = 0; k < count; k++) found = found || volumes[0] == candidates[k];
      EXPECT_TRUE(found) << volumes[0] << " from " << volumes[i];
    }
  }
}

// The old scheme keeps the given name as the first volume. The new scheme puts ".part1" before the
// extension, or at the end if there is none. A name that already carries a part number is kept as
// it is.
TEST(VolumeNames, FirstVolumeNameOfTheWriter) {
  struct Case {
    VolumeNaming naming;
    const char* archive;
    const char* first;
  } cases[] = {
      {VolumeNaming::Old, "setup.vnk", "setup.vnk"},
      {VolumeNaming::Old, "setup.exe", "setup.exe"},
      {VolumeNaming::New, "setup.vnk", "setup.part1.vnk"},
      {VolumeNaming::New, "setup.exe", "setup.part1.exe"},
      {VolumeNaming::New, "setup", "setup.part1"},
      {VolumeNaming::New, "setup.part3.vnk", "setup.part3.vnk"},
      {VolumeNaming::New, "v1.0/setup", "v1.0/setup.part1"},
  };
  for (const Case& c : cases) EXPECT_EQ(pack::FirstVolumeName(c.archive, c.naming), c.first) << c.archive;
}

TEST(VolumeNames, NamesThatWouldNotFitStayUnchanged) {
  // 1020 characters, plus four for an extension, plus the terminator, make 1025 bytes, one more
  // than the 1024-byte buffer holds.
  std::string full(1020, 'a');  // ".vnk" and the terminator do not fit
  char name[1024];
  CopyString(name, full.c_str(), sizeof name);
  MakeNextVolumeName(name, true);
  EXPECT_EQ(std::string(name), full);
  // 1016 + 7 = 1023 characters, so with the terminator the buffer is full. Going from "99" to
  // "100" needs one byte more.
  std::string digits = std::string(1016, 'b') + ".99.vnk";  // 1,023 characters: a digit more does not fit
  CopyString(name, digits.c_str(), sizeof name);
  MakeNextVolumeName(name, false);
  EXPECT_EQ(std::string(name), digits);
  // The writer's names are not bound to the reader's buffers.
  EXPECT_EQ(pack::NextVolumeName(digits, VolumeNaming::New), std::string(1016, 'b') + ".100.vnk");
}

}  // namespace
}  // namespace vnk
