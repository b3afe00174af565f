/*
 * Turns a tab-separated texts file into TextOverride entries, and turns entries into the stored
 * block of replacement texts. Parsing splits each line at tabs and undoes the escapes. Building
 * keys each entry by CRC-32 and refuses duplicate keys, zero bytes and oversized blocks. It then
 * writes key, equals sign and quoted, escaped replacement on each line. One escape table serves
 * both directions.
 */
#include "pack/text_overrides_writer.h"

#include <cstdio>
#include <map>

#include "crypt/crc32.h"

namespace vnk::pack {

namespace {

// The 13 bytes the loader looks for, and one more that it does not examine.
constexpr char kBlockStart[] = "***messages***\r\n";

// The escapes both the stored block and the texts file use.
constexpr struct {
  char byte;
  char letter;
} kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\r', 'r'}, {'\n', 'n'}, {'\t', 't'}};

std::string KeyText(uint32_t key) {
  char text[9];
  // Eight lower-case hex digits with leading zeros: key 0x1a2b gives 00001a2b. The buffer holds
  // them plus the terminator.
  std::snprintf(text, sizeof text, "%08x", key);
  return text;
}

bool Unescape(const std::string& field, std::string& text) {
  text.clear();
  for (size_t i = 0; i < field.size(); i++) {
    if (field[i] != '\\') {
      text.push_back(field[i]);
      continue;
    }
    // A backslash as the last character is an incomplete escape and fails.
    if (++i == field.size()) return false;
    bool known = false;
    for (const auto& escape : kEscapes) {
      if (field[i] == escape.letter) {
        text.push_back(escape.byte);
        known = true;
      }
    }
    if (!known) return false;
  }
  return true;
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
  // Starts with one field, so n tabs give n+1 fields. A raw tab inside a text therefore breaks the
  // count of three.
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// Parses one non-empty, non-comment line; an empty result means success.
std::string ParseTextsLine(const std::string& line, TextOverride& entry) {
  std::vector<std::string> fields = SplitAtTabs(line);
  if (fields.size() != 3) return "expected KIND<TAB>SOURCE<TAB>REPLACEMENT";
  const std::string& kind = fields[0];
  if (kind == "s") {
    entry.kind = 's';
  } else if (kind.size() > 1 && kind[0] == '$') {
    entry.kind = '$';
    entry.context = kind.substr(1);
  } else {
    return "unknown kind \"" + kind + "\" (use s, or $ followed by a dialog name)";
  }
  if (!Unescape(fields[1], entry.source) || !Unescape(fields[2], entry.replacement)) {
    return "unknown escape (use \\\\ \\\" \\r \\n \\t)";
  }
  return "";
}

}  // namespace

uint32_t TextOverrideKey(const TextOverride& entry) {
  // Kind, context and source are hashed as one continuous byte string, starting from all ones and
  // inverted at the end, as standard CRC-32 does.
  uint32_t crc = Crc32Update(0xFFFFFFFFu, &entry.kind, 1);
  crc = Crc32Update(crc, entry.context.data(), entry.context.size());
  crc = Crc32Update(crc, entry.source.data(), entry.source.size());
  return ~crc;
}

std::string EscapeOverrideText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    char letter = 0;
    for (const auto& escape : kEscapes) {
      if (c == escape.byte) letter = escape.letter;
    }
    // Each listed byte becomes a backslash and its letter, so a CR becomes \r. Other bytes pass
    // unchanged.
    if (letter) escaped.push_back('\\');
    escaped.push_back(letter ? letter : c);
  }
  return escaped;
}

bool BuildOverridesBlock(const std::vector<TextOverride>& entries, Bytes& block, std::string& error) {
  std::string text = kBlockStart;
  std::map<uint32_t, size_t> seen;
  for (size_t i = 0; i < entries.size(); i++) {
    const TextOverride& entry = entries[i];
    // A zero byte inside a replacement would read as the block's terminator.
    if (entry.replacement.find('\0') != std::string::npos) {
      error = "replacement text " + std::to_string(i + 1) + " contains a zero byte";
      return false;
    }
    uint32_t key = TextOverrideKey(entry);
    // The module takes the first entry with a key; a second one would be dead.
    if (!seen.emplace(key, i).second) {
      error = "replacement text " + std::to_string(i + 1) + " replaces the same text as entry " +
              std::to_string(seen[key] + 1);
      return false;
    }
    text += KeyText(key) + "=\"" + EscapeOverrideText(entry.replacement) + "\"\r\n";
  }
  // The limit is checked before the terminator is appended, matching the module's limit, which
  // excludes it.
  if (text.size() > kMaxOverridesBlockSize) {
    error = "the replacement texts take " + std::to_string(text.size()) + " bytes; the module reads at most " +
            std::to_string(kMaxOverridesBlockSize);
    return false;
  }
  block.assign(text.begin(), text.end());
  block.push_back(0);
  return true;
}

bool ParseTextsFile(const std::string& content, std::vector<TextOverride>& entries, std::string& error) {
  size_t lineNumber = 0;
  for (size_t start = 0; start < content.size();) {
    // Lines end at LF; a trailing CR is stripped below. A last line without LF still counts.
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    lineNumber++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    TextOverride entry;
    std::string problem = ParseTextsLine(line, entry);
    if (!problem.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    // Entries are appended to what the vector already holds. On an error, those from earlier lines
    // stay.
    entries.push_back(entry);
  }
  return true;
}

}  // namespace vnk::pack
