// A dialog's text area without the browser: the rich edit that replaces the
// resource's edit control, and the two renderings of a start or license text
// in it. An HTML text keeps its formatting in a rich edit; a plain text, or
// any text in a plain edit control, shows as plain text.
#pragma once
#include <windows.h>

namespace vnk {

// Replaces the multi-line edit control `id` of `dialog` by a read-only rich
// edit with the same id, place, tab position and font, so that text can be
// bold and coloured. False, with the edit control kept, without rich-edit
// support.
bool ReplaceWithRichEdit(HWND dialog, int id);

// Shows `text` in `control`: formatted when it is HTML and the control a
// rich edit, otherwise as its plain rendering. Without memory for the plain
// rendering the control keeps the text it had.
void ShowTextWithoutBrowser(HWND control, const char* text);

// Back to the plain format, for the whole text and what is typed next: no
// list paragraphs, no bold, italic or underline. Selects the whole text;
// does nothing to a plain edit control.
void ResetRichFormat(HWND area);

}  // namespace vnk
