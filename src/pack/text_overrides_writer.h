// The block of replacement texts that a self-extractor carries between the
// module and the archive, and the texts file it is written from.
//
// Stored block: "***messages***", a line break, then one line per entry,
//   8 lower-case hex digits (the key) = "replacement"
// and a terminating zero byte, so that the module's loader stops there and
// never reads into the archive. The key is the CRC-32 of the kind letter, the
// context and the source text; inside the quotes, backslash, double quote, CR,
// LF and TAB are escaped as \\ \" \r \n \t (a raw line break would end the
// entry).
//
// Texts file, one entry per line (lines starting with "#" and empty lines are
// ignored; CR LF line ends are accepted):
//   KIND<TAB>SOURCE<TAB>REPLACEMENT
// KIND is "s" for a message text, or "$" followed by the dialog name for a
// dialog title or control text ("$STARTDLG"); "$STARTDLG" with an empty
// SOURCE is the dialog's scale entry ("120*110"), and "$LTR" with SOURCE "LTR"
// and REPLACEMENT "RTL" lays dialogs out right to left. SOURCE and
// REPLACEMENT are bytes in the target system's ANSI code page and may use the
// escapes \\ \" \r \n \t for characters that a line cannot hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack/block_writer.h"

namespace vnk::pack {

struct TextOverride {
  char kind = 's';         // 's' or '$'
  std::string context;     // '$': the dialog name, or "LTR"
  std::string source;      // the built-in text
  std::string replacement;
};

// The module reads at most this many bytes of the block, terminator excluded.
constexpr size_t kMaxOverridesBlockSize = 65536;

uint32_t TextOverrideKey(const TextOverride& entry);

// `text` with \ " CR LF TAB written as escapes.
std::string EscapeOverrideText(const std::string& text);

// The stored block; false (with a message) when it is too large or two
// entries replace the same text.
bool BuildOverridesBlock(const std::vector<TextOverride>& entries, Bytes& block, std::string& error);

// Parses a texts file; false with a message naming the line on a bad line.
bool ParseTextsFile(const std::string& content, std::vector<TextOverride>& entries, std::string& error);

}  // namespace vnk::pack
