#include "pack/volume_names.h"

#include <cctype>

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
  return dot == std::string::npos || dot < FileNameStart(name) ? std::string::npos : dot;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; i++) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && !b[i];
}

// Later volumes are archives, whatever the first one was: an empty, "exe" or
// "sfx" extension becomes "vnk", and a name without one gets ".vnk".
std::string WithArchiveExtension(const std::string& name) {
  size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return name + ".vnk";
  std::string extension = name.substr(dot + 1);
  if (extension.empty() || EqualsNoCase(extension, "exe") || EqualsNoCase(extension, "sfx")) {
    return name.substr(0, dot + 1) + "vnk";
  }
  return name;
}

// vnk becomes v00; v00 counts up to v99, then w00, and 999 becomes A00.
std::string NextOldName(std::string name) {
  size_t dot = ExtensionDot(name);
  if (!IsDigitAt(name, dot + 2) || !IsDigitAt(name, dot + 3)) return name.substr(0, dot + 2) + "00";
  for (size_t q = dot + 3;; q--) {
    if (++name[q] != ':') break;
    if (name[q - 1] == '.') {
      name[q] = 'A';
      break;
    }
    name[q] = '0';
  }
  return name;
}

// The last digit of the volume number: the last digit of the name, unless an
// earlier digit run in the same dot-separated part comes after the name's
// first dot (a.b1c2.vnk counts the 1, vol1of3.vnk the 3). A name without
// digits yields its first character.
size_t LastVolumeDigit(const std::string& name) {
  size_t p = name.size() - 1;
  while (!IsDigitAt(name, p) && p > 0) p--;
  size_t q = p;
  while (IsDigitAt(name, q) && q > 0) q--;
  size_t firstDot = name.find('.', FileNameStart(name));
  for (; q > 0 && name[q] != '.'; q--) {
    if (IsDigitAt(name, q)) return firstDot != std::string::npos && firstDot < q ? q : p;
  }
  return p;
}

// part1 becomes part2, part09 part10, part99 part100.
std::string NextNewName(std::string name) {
  size_t q = LastVolumeDigit(name);
  while (++name[q] == ':') {
    name[q] = '0';
    if (q == 0 || !IsDigitAt(name, q - 1)) {
      name.insert(q, "1");
      break;
    }
    q--;
  }
  return name;
}

bool EndsWithPartNumber(const std::string& stem) {
  size_t digits = stem.size();
  while (digits > 0 && IsDigitAt(stem, digits - 1)) digits--;
  static const std::string kPart = ".part";
  return digits < stem.size() && digits >= kPart.size() &&
         EqualsNoCase(stem.substr(digits - kPart.size(), kPart.size()), ".part");
}

}  // namespace

std::string FirstVolumeName(const std::string& archiveName, VolumeNaming naming) {
  if (naming == VolumeNaming::Old) return archiveName;
  size_t dot = ExtensionDot(archiveName);
  std::string stem = archiveName.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : archiveName.substr(dot);
  return EndsWithPartNumber(stem) ? archiveName : stem + ".part1" + extension;
}

std::string NextVolumeName(const std::string& name, VolumeNaming naming) {
  std::string archiveName = WithArchiveExtension(name);
  return naming == VolumeNaming::Old ? NextOldName(archiveName) : NextNewName(archiveName);
}

}  // namespace vnk::pack
