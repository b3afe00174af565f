// The names of the volumes of a multi-volume archive.
//
// New scheme: the volume number is a run of digits in the name
// (setup.part1.vnk, setup.part2.vnk, ..., setup.part10.vnk). Old scheme: the
// extension counts (setup.vnk, setup.v00, setup.v01, ..., setup.v99, setup.w00).
// The first volume of a self-extractor is the module itself, so an "exe" or
// "sfx" extension is taken as "vnk".
#pragma once
#include <cstddef>

namespace vnk {

// Changes `name` (a buffer of `size` bytes, at most 1,024) into the name of the
// next volume. A name that would not fit its buffer is left unchanged.
void MakeNextVolumeName(char* name, bool oldScheme, size_t size = 1024);

}  // namespace vnk
