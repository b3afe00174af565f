// The syntax of the installer script in the archive comment: lines of the
// form keyword=value, text blocks between "{" and "}" lines, and values made
// of comma-separated fields with double quotes.
//
// The script is outside input. Every routine here writes into fixed buffers
// (kScriptLineSize bytes for lines, values and fields, kTextBlockSize for a
// block) and cuts what does not fit instead of running past them.
#pragma once
#include <cstddef>

namespace vnk {

// A Text or License block is collected in a buffer of this many bytes.
constexpr size_t kTextBlockSize = 65536;

// Reads the line at `position` into `line` (kScriptLineSize bytes). A line
// ends at LF, or at CR together with the character after it. With a `value`
// buffer the line is split at its first "=": `line` keeps the keyword and
// `value` receives the rest with %name% environment variables expanded;
// `hadEquals` (may be null) tells whether there was an "=". Without a value
// buffer the whole line, "=" included, stays in `line`. Returns the position
// after the line, or null at the end of the text (the buffers are then
// untouched).
const char* ReadScriptLine(const char* position, char* line, char* value, bool* hadEquals);

// Collects the text block that follows a Text or License line: an opening
// "{" line (while nothing is collected yet) is dropped, a "}" line ends the
// block, every other line is kept without its trailing spaces and followed by
// CR LF. Without a "}" the block runs to the end of the text. Returns a new
// buffer the caller frees; null when the memory for it is not there.
char* ReadTextBlock(const char* position);

// Copies one comma-separated field of a value into `field` (kScriptLineSize
// bytes). Double quotes enclose text with commas and are not copied; "" is a
// literal quote. Returns the start of the next field (spaces and TABs after
// the comma skipped), the end of the text after the last field, or null
// when called with no text or an empty one.
const char* SplitField(const char* position, char* field);

// In place: "\n" becomes a line feed and "\\" one backslash.
void UnescapeText(char* text);

}  // namespace vnk
