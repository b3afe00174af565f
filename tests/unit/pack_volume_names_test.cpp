// Volume names of both schemes, as the reader computes the next one.
#include <gtest/gtest.h>

#include "pack/volume_names.h"

namespace vnk::pack {
namespace {

// Under Old naming, any first name (an .exe, .vnk or .SFX, an empty extension or none at all) goes
// to ".v00", and the two digits then count up. Past "v99" the letter steps to "w", and "999" goes
// to "A00". Under New naming the extension becomes ".vnk", and the number grows a digit when it
// carries ("9" to "10"). A leading zero is used up ("part09" to "part10"). A name without digits
// has its first letter stepped, and digits in a folder name are never touched.
TEST(PackVolumeNames, NextNameOfEachScheme) {
  struct Case {
    VolumeNaming naming;
    const char* name;
    const char* next;
  } cases[] = {
      {VolumeNaming::Old, "setup.exe", "setup.v00"},
      {VolumeNaming::Old, "setup.vnk", "setup.v00"},
      {VolumeNaming::Old, "setup.v00", "setup.v01"},
      {VolumeNaming::Old, "setup.v09", "setup.v10"},
      {VolumeNaming::Old, "setup.v99", "setup.w00"},
      {VolumeNaming::Old, "setup.999", "setup.A00"},
      {VolumeNaming::Old, "archive", "archive.v00"},
      {VolumeNaming::Old, "out.d/setup.SFX", "out.d/setup.v00"},
      {VolumeNaming::Old, "setup.", "setup.v00"},
      {VolumeNaming::New, "setup.part1.exe", "setup.part2.vnk"},
      {VolumeNaming::New, "setup.part1.vnk", "setup.part2.vnk"},
      {VolumeNaming::New, "setup.part9.vnk", "setup.part10.vnk"},
      {VolumeNaming::New, "setup.part09.vnk", "setup.part10.vnk"},
      {VolumeNaming::New, "setup.part99.vnk", "setup.part100.vnk"},
      {VolumeNaming::New, "setup.vnk", "tetup.vnk"},
      {VolumeNaming::New, "a.b1c2.vnk", "a.b2c2.vnk"},
      {VolumeNaming::New, "vol1of3.vnk", "vol1of4.vnk"},
      {VolumeNaming::New, "9.vnk", "10.vnk"},
      {VolumeNaming::New, "v1.0/setup.part1.vnk", "v1.0/setup.part2.vnk"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextVolumeName(c.name, c.naming), c.next) << c.name;
}

// Old naming keeps the archive name. New naming puts ".part1" before the extension, or at the end
// when there is no extension. A name that already has a part number is kept, and the dot of a
// folder such as "v1.0" is not taken as an extension.
TEST(PackVolumeNames, FirstVolumeName) {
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
  for (const Case& c : cases) EXPECT_EQ(FirstVolumeName(c.archive, c.naming), c.first) << c.archive;
}

}  // namespace
}  // namespace vnk::pack
