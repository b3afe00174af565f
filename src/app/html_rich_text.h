// The formatted rendering of an HTML start or license text, for the rich
// edit that shows it when no browser control can. A reader keeps what the
// markup says: paragraphs and line breaks, bold, italic and underlined text,
// headings as bold lines, list items as bulleted (or numbered) indented
// paragraphs, links as their text, entities as their characters. What a
// browser never shows (style and script blocks, comments, the title) stays
// hidden.
//
// The rendering is plain text cut into runs: each run is one character
// format inside one paragraph, so a view can insert the runs one after the
// other, setting the format before each. Window-free, so that it is tested
// without a window.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"

namespace vnk {

enum RichEffect : uint8_t {
  kRichBold = 1,
  kRichItalic = 2,
  kRichUnderline = 4,
};

// What begins a paragraph: nothing, a bullet, or (in its text) the number
// of an ordered list's item. An item's lines after the first stand aside
// from the bullet or number, under the item's text.
enum class RichParagraph : uint8_t { Plain, Bullet, Numbered };

// A stretch of the text in one format. Runs follow each other without gaps;
// a paragraph's last run ends with its CR LF, and no run holds a line break
// anywhere else, so every run lies inside one paragraph.
struct RichRun {
  uint32_t start;       // offset in RichText::text
  uint32_t length;      // bytes, the CR LF included
  uint8_t effects;      // RichEffect bits
  uint8_t indent;       // list nesting of the run's paragraph; 0 outside lists
  RichParagraph kind;   // of the run's paragraph
};

struct RichText {
  GrowBuffer<char> text;  // the rendering, NUL-terminated (the NUL in no run)
  GrowBuffer<RichRun> runs;
};

// Renders `html` (ANSI, NUL-terminated) into `rich`, which must be empty.
// False when the memory for the rendering is not there (`rich` then holds
// part of it, not to be shown).
[[nodiscard]] bool HtmlToRichText(const char* html, RichText* rich);

}  // namespace vnk
