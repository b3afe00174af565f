#include "pack/filter_settings.h"

#include <cctype>

namespace vnk::pack {

namespace {

// Channels of delta and audio: a record or sample frame of 1 to 256 bytes.
constexpr uint32_t kMaxChannels = 256;

// A decimal number from `from` up to the next ':' or the end, within
// [low, high]; advances `from` past it.
bool TakeNumber(const std::string& text, size_t& from, uint32_t low, uint32_t high, uint32_t& value) {
  size_t end = from;
  uint64_t number = 0;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && number <= high) {
    number = number * 10 + static_cast<uint32_t>(text[end++] - '0');
  }
  if (end == from || (end < text.size() && text[end] != ':') || number < low || number > high) return false;
  value = static_cast<uint32_t>(number);
  from = end < text.size() ? end + 1 : end;
  return true;
}

struct ForcedKind {
  const char* name;
  StandardFilter type;
  const char* usage;  // what follows the name
};

constexpr ForcedKind kForcedKinds[] = {
    {"x86", StandardFilter::X86Call, ""},
    {"x86jump", StandardFilter::X86CallJump, ""},
    {"upper", StandardFilter::UpperCase, ""},
    {"delta", StandardFilter::Delta, ":N (N bytes per record, 1 to 256)"},
    {"audio", StandardFilter::Audio, ":N (N bytes per sample frame, 1 to 256)"},
    {"rgb", StandardFilter::Rgb, ":ROWBYTES[:POSR] (ROWBYTES a multiple of 3 from 3 to 114687, POSR 0 to 2)"},
};

// The parameters after "NAME:" of a forced filter.
bool TakeParameters(const std::string& text, size_t from, FilterSettings& settings) {
  FilterBlock& forced = settings.forced;
  switch (forced.type) {
    case StandardFilter::Delta:
    case StandardFilter::Audio:
      if (!TakeNumber(text, from, 1, kMaxChannels, forced.reg0)) return false;
      settings.forcedUnit = forced.reg0;
      break;
    case StandardFilter::Rgb: {
      uint32_t rowBytes = 0;
      // Each colour is decoded whole before the next, so the pixel above must
      // be of the same colour: rows are whole pixels.
      if (!TakeNumber(text, from, 3, MaxBlockLength(StandardFilter::Rgb), rowBytes) || rowBytes % 3 != 0) return false;
      if (from < text.size() && !TakeNumber(text, from, 0, 2, forced.reg1)) return false;
      forced.reg0 = rowBytes + 3;  // the register holds the row bytes plus 3
      settings.forcedUnit = rowBytes;
      break;
    }
    default:
      break;
  }
  return from == text.size();
}

}  // namespace

bool ParseFilterMode(const std::string& text, FilterSettings& settings, std::string& error) {
  if (text == "auto") {
    settings.mode = FilterMode::Auto;
  } else if (text == "none") {
    settings.mode = FilterMode::None;
  } else {
    error = "bad filter mode \"" + text + "\" (auto or none)";
    return false;
  }
  return true;
}

bool ParseForcedFilter(const std::string& text, FilterSettings& settings, std::string& error) {
  const std::string name = text.substr(0, text.find(':'));
  for (const ForcedKind& kind : kForcedKinds) {
    if (name != kind.name) continue;
    settings.mode = FilterMode::Forced;
    settings.forced = FilterBlock();
    settings.forced.type = kind.type;
    settings.forcedUnit = 1;
    const bool hasParameters = *kind.usage != 0;
    const size_t from = name.size() + (name.size() < text.size() ? 1 : 0);
    if ((name.size() < text.size()) == hasParameters && TakeParameters(text, from, settings)) return true;
    error = "bad filter \"" + text + "\": " + kind.name + (hasParameters ? kind.usage : " takes no parameters");
    return false;
  }
  error = "unknown filter \"" + text + "\" (x86, x86jump, delta:N, rgb:ROWBYTES[:POSR], audio:N or upper)";
  return false;
}

}  // namespace vnk::pack
