/*
 * Builds the bytes that go ahead of the archive in a self-extractor, and patches the module's
 * manifest. BuildSfxPrefix checks the offsets against the layout limits, joins module and texts,
 * and then rejects a prefix that already holds the archive marker. SetExecutionLevel overwrites
 * the level in place, padding with spaces so the module keeps its size.
 */
#include "pack/sfx_writer.h"

#include <algorithm>

namespace vnk::pack {

namespace {

// An archive at offset 0 (module and texts both empty) passes, as does one inside the searched
// range.
bool MarkerIsFound(uint64_t offset) {
  return offset == 0 ||
         (offset >= static_cast<uint64_t>(kMarkerSearchStart) && offset <= static_cast<uint64_t>(kLastMarkerOffset));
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
  // This is checked only when there are texts. With none, the marker check above already bounds
  // the module's size.
  if (!textsBlock.empty() && module.size() > static_cast<uint64_t>(kLastTextsBlockOffset)) {
    error = "the module takes " + std::to_string(module.size()) +
            " bytes; replacement texts after it must start within the first " +
            std::to_string(kLastTextsBlockOffset) + " bytes to be found";
    return false;
  }
  prefix = module;
  PutBytes(prefix, textsBlock);
  // The search runs over module and texts together, so a marker that straddles their boundary is
  // caught too.
  auto marker = std::search(prefix.begin(), prefix.end(), kMarker.begin(), kMarker.end());
  if (marker != prefix.end()) {
    error = "the module already holds an archive marker at offset " + std::to_string(marker - prefix.begin()) +
            " (is it a self-extractor already?)";
    return false;
  }
  return true;
}

bool IsExecutionLevel(const std::string& level) {
  return level == "asInvoker" || level == "highestAvailable" || level == "requireAdministrator";
}

bool SetExecutionLevel(Bytes& module, const std::string& level, std::string& error) {
  static const std::string kEntry = "<requestedExecutionLevel level=\"";
  static const std::string kNextAttribute = "uiAccess=";
  auto entry = std::search(module.begin(), module.end(), kEntry.begin(), kEntry.end());
  // A second occurrence also fails, so the entry that gets patched is unambiguous.
  if (entry == module.end() || std::search(entry + 1, module.end(), kEntry.begin(), kEntry.end()) != module.end()) {
    error = "the module has no manifest entry for the execution level (is it the Windows module?)";
    return false;
  }
  // The room runs from the level's first letter to the next attribute.
  const auto room = entry + kEntry.size();
  // The next attribute is looked for only within 64 bytes after the quote, fewer near the module's
  // end. If it is not found there, the call fails.
  const auto limit = room + std::min<ptrdiff_t>(64, module.end() - room);
  const auto next = std::search(room, limit, kNextAttribute.begin(), kNextAttribute.end());
  const size_t roomSize = static_cast<size_t>(next - room);
  if (next == limit || roomSize < level.size() + 2) {  // the closing quote and one space
    error = "the module's manifest has no room for the execution level " + level;
    return false;
  }
  // Example: a room of 22 bytes and asInvoker (9 letters) give the level, a quote and 12 spaces,
  // so uiAccess= stays where it was.
  std::string text = level + "\"";
  text.resize(roomSize, ' ');
  std::copy(text.begin(), text.end(), room);
  return true;
}

}  // namespace vnk::pack
