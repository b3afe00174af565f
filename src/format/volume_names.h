// The names of the volumes of a multi-volume archive: the reader finds each
// next volume by this rule, and the writer names the volumes it writes by it.
//
// New scheme: the volume number is a run of digits in the name
// (setup.part1.vnk, setup.part2.vnk, ..., setup.part10.vnk). Old scheme: the
// extension counts (setup.vnk, setup.v00, setup.v01, ..., setup.v99, setup.w00).
// The first volume of a self-extractor is the module itself, so an "exe" or
// "sfx" extension is taken as "vnk".
#pragma once
#include <cstddef>

namespace vnk {

// Changes `name` (a buffer of `size` bytes) into the name of the next volume.
// A name that would not fit its buffer is left unchanged.
void MakeNextVolumeName(char* name, bool oldScheme, size_t size = 1024);

// The names the first volume may have when `name` is a later one, most
// likely first: by the new scheme its volume number as 1 (zero-padded to the
// same width, then plain), by the old scheme its extension as "vnk"; each
// also with the extension "exe" of a self-extractor. Fills at most `most`
// buffers of 1,024 bytes; returns how many.
int FirstVolumeCandidates(const char* name, char (*candidates)[1024], int most);

}  // namespace vnk
