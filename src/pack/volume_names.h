// Names of the volume files of a multi-volume archive. The reader finds each
// next volume by computing its name from the current one, so the writer names
// volumes by that very rule (format/volume_names.h):
//
//   old scheme: setup.vnk, setup.v00, setup.v01 ... setup.v99, setup.w00;
//   new scheme: setup.part1.vnk, setup.part2.vnk ... setup.part10.vnk.
//
// A first volume named .exe or .sfx (a self-extractor) is followed by .vnk
// volumes: setup.exe, setup.v00 and setup.part1.exe, setup.part2.vnk.
#pragma once
#include <string>

namespace vnk::pack {

enum class VolumeNaming { Old, New };

// The name of the first volume for the archive name the user gave: the name
// itself under the old scheme; under the new one ".part1" goes before the
// extension unless the name already ends in ".partN" before it.
std::string FirstVolumeName(const std::string& archiveName, VolumeNaming naming);

// The name of the volume after `name`.
std::string NextVolumeName(const std::string& name, VolumeNaming naming);

}  // namespace vnk::pack
