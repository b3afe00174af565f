// The HTML document that the browser control loads for a start or license
// text. A text that is HTML goes in as it is, one that is plain is turned
// into HTML first; either is wrapped in "<html>" unless it brings its own.
// Where the browser reads UTF-8, the document says so in a meta tag and is
// stored as UTF-8 after a byte order mark, so that texts in the ANSI code
// page show right whatever the browser's own default.
#pragma once
#include <cstddef>

#include "app/html_text.h"

namespace vnk {

// The size of the block a document for a text of `textLength` bytes is
// built in: PlainToHtml's room.
inline size_t BrowserDocumentSize(size_t textLength) { return HtmlBufferSize(textLength); }

// Builds the document for `text` in the zero-filled `block` of `size` bytes
// (BrowserDocumentSize of the text's length) and returns its length in
// bytes. When the UTF-8 form cannot be made (no memory, or it does not fit
// the block), the document stays in the ANSI code page and its charset is
// spoilt to "_tf-8", a name no browser knows, so that the browser falls back
// to its default instead of misreading the bytes.
size_t BuildBrowserDocument(const char* text, bool useUtf8, char* block, size_t size);

}  // namespace vnk
