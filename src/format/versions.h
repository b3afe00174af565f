// The methods and versions an item's header states. The method byte says how
// hard the writer worked; the unpack version says which decoder the data
// needs; the main header's encryption version says how the keys of encrypted
// headers are derived. Reader and writer know the same two versions.
#pragma once
#include <cstdint>

namespace vnk {

constexpr uint8_t kMethodStored = 0x30;  // the bytes as they are
constexpr uint8_t kMethodFastest = 0x31;
constexpr uint8_t kMethodFast = 0x32;
constexpr uint8_t kMethodNormal = 0x33;
constexpr uint8_t kMethodGood = 0x34;
constexpr uint8_t kMethodBest = 0x35;

// From this version on a folder is marked by its header's flags (before it,
// by its attribute), and each part of a split item carries the CRC-32 of its
// own packed bytes.
constexpr uint8_t kVersionFolderFlags = 20;
// LZ with filters, PPM and AES-128, with keys derived by the SHA-1 that
// hashes the bytes it changed again (sha1.h); items of an older version are
// neither decoded nor decrypted.
constexpr uint8_t kVersionAes = 29;
// The same decoders, with keys derived by the plain SHA-1: the newest version.
constexpr uint8_t kVersionPlainSha1 = 36;

constexpr bool IsDecodableVersion(int version) {
  return version == kVersionAes || version == kVersionPlainSha1;
}
// Whether keys of this version are derived with the plain SHA-1.
constexpr bool DerivesKeysPlainly(int version) { return version >= kVersionPlainSha1; }

}  // namespace vnk
