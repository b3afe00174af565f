// The conversions between the start and license texts' two forms. A script
// text may be plain or HTML; the view shows HTML, and where no browser
// control can be used the edit control shows a plain rendering made by
// turning plain text into HTML first and then HTML into plain text, so both
// kinds of text look the same way there.
#pragma once
#include <cstddef>

namespace vnk {

// A text counts as HTML when it holds a closing tag: "</" with a ">" at most
// 19 characters after the "<".
bool IsHtmlText(const char* text);

// The room PlainToHtml needs for a text of `length` bytes (terminator
// included); also the size of the rendering buffers built on it.
inline size_t HtmlBufferSize(size_t length) { return length * 6 + 256; }

// Rewrites the plain text in `buffer` (HtmlBufferSize(its length) bytes) as
// HTML: a style line first, runs of blank lines as "<br>"s, a space after a
// space as "&nbsp;". False, with the buffer unchanged, when there is no
// memory for the conversion.
bool PlainToHtml(char* buffer);

// The plain text of an HTML text, newly allocated (the caller frees it);
// null when there is no memory. Tags go ("</p>" and "<br>" leave line breaks,
// a style block goes with its content), entities go, line breaks become
// spaces and runs of spaces collapse. A text that is not HTML keeps its line
// breaks.
char* HtmlToPlain(const char* text);

}  // namespace vnk
