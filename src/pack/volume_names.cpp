/*
 * Derives the file names of the volumes of a multi-volume archive. FirstVolumeName inserts .part1
 * before the extension under the new naming, unless the name already ends in a part number.
 * NextVolumeName copies the name into a padded, zero-filled buffer for MakeNextVolumeName to
 * rewrite in place.
 */
#include "pack/volume_names.h"

#include <cctype>
#include <vector>

#include "format/volume_names.h"

namespace vnk::pack {

namespace {

bool IsDigitAt(const std::string& name, size_t index) {
  return index < name.size() && std::isdigit(static_cast<unsigned char>(name[index]));
}

size_t FileNameStart(const std::string& name) {
  size_t separator = name.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

// Index of the dot that starts the extension, or npos.
size_t ExtensionDot(const std::string& name) {
  size_t dot = name.rfind('.');
  // A dot in a directory part, before the last separator, is not an extension.
  return dot == std::string::npos || dot < FileNameStart(name) ? std::string::npos : dot;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; i++) {
    // b is compared as given, so it must be lower case.
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && !b[i];
}

bool EndsWithPartNumber(const std::string& stem) {
  size_t digits = stem.size();
  while (digits > 0 && IsDigitAt(stem, digits - 1)) digits--;
  static const std::string kPart = ".part";
  // Needs at least one digit, with .part in any case right before the digits. archive.part12
  // qualifies, archive12 does not.
  return digits < stem.size() && digits >= kPart.size() &&
         EqualsNoCase(stem.substr(digits - kPart.size(), kPart.size()), ".part");
}

}  // namespace

std::string FirstVolumeName(const std::string& archiveName, VolumeNaming naming) {
  if (naming == VolumeNaming::Old) return archiveName;
  size_t dot = ExtensionDot(archiveName);
  std::string stem = archiveName.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : archiveName.substr(dot);
  // A stem already ending in a part number is kept as it is, so the name is not numbered twice.
  return EndsWithPartNumber(stem) ? archiveName : stem + ".part1" + extension;
}

std::string NextVolumeName(const std::string& name, VolumeNaming naming) {
  // Room for ".vnk", a carried digit and the terminator.
  std::vector<char> next(name.begin(), name.end());
  next.resize(name.size() + 8, 0);
  MakeNextVolumeName(next.data(), naming == VolumeNaming::Old, next.size());
  return next.data();
}

}  // namespace vnk::pack
