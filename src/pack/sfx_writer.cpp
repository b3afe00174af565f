#include "pack/sfx_writer.h"

#include <algorithm>

namespace vnk::pack {

namespace {

bool MarkerIsFound(uint64_t offset) {
  return offset == 0 || (offset >= kMarkerSearchStart && offset <= kLastMarkerOffset);
}

}  // namespace

bool BuildSfxPrefix(const Bytes& module, const Bytes& textsBlock, Bytes& prefix, std::string& error) {
  uint64_t markerOffset = module.size() + textsBlock.size();
  if (!MarkerIsFound(markerOffset)) {
    error = "the module" + std::string(textsBlock.empty() ? "" : " and the replacement texts") + " take " +
            std::to_string(markerOffset) + " bytes; the archive must start at offset " +
            std::to_string(kMarkerSearchStart) + " to " + std::to_string(kLastMarkerOffset) +
            " of a self-extractor to be found";
    return false;
  }
  if (!textsBlock.empty() && module.size() > kLastTextsBlockOffset) {
    error = "the module takes " + std::to_string(module.size()) +
            " bytes; replacement texts after it must start within the first " +
            std::to_string(kLastTextsBlockOffset) + " bytes to be found";
    return false;
  }
  prefix = module;
  PutBytes(prefix, textsBlock);
  auto marker = std::search(prefix.begin(), prefix.end(), kMarker.begin(), kMarker.end());
  if (marker != prefix.end()) {
    error = "the module already holds an archive marker at offset " + std::to_string(marker - prefix.begin()) +
            " (is it a self-extractor already?)";
    return false;
  }
  return true;
}

}  // namespace vnk::pack
