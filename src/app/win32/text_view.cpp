// The rich rendering inserts the runs of HtmlToRichText one after the other
// at the end of the text, each after setting its character format (and, at
// a paragraph's start, its paragraph format) for the empty selection there,
// the way the log writes its bold and red lines. Inserting at the end needs
// no character positions, which differ between rich-edit versions (a line
// break is one character or two).
#include "app/win32/text_view.h"

#include <richedit.h>

#include <cstring>

#include "app/html_rich_text.h"
#include "app/html_text.h"
#include "platform/platform.h"

namespace vnk {

namespace {

// WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | ES_READONLY |
// ES_AUTOVSCROLL | ES_MULTILINE: the resources' edit controls, as rich edits.
constexpr DWORD kRichTextStyle = 0x50A10844;
// A quarter of an inch (in twips) per list level.
constexpr LONG kListIndent = 360;

bool IsRichEdit(HWND control) {
  // "RichEdit" (riched32), "RichEdit20A" (riched20) and the later versions.
  char name[32];
  if (GetClassNameA(control, name, sizeof name) < 8) return false;
  name[8] = 0;
  return lstrcmpiA(name, "RichEdit") == 0;
}

// A list's text stands one indent step in per level; an item's bullet or
// number hangs half a step before it, and the item's further lines line up
// with its text. The numbering tab puts the text after a bullet at that
// same place whatever the bullet's width in the paragraph's font.
void SetParagraphFormat(HWND area, uint8_t indent, RichParagraph kind) {
  PARAFORMAT2 format = {};
  format.cbSize = sizeof format;
  format.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERINGTAB;
  format.wNumbering = kind == RichParagraph::Bullet ? PFN_BULLET : 0;
  const LONG hang = kind == RichParagraph::Plain ? 0 : kListIndent / 2;
  format.dxStartIndent = indent * kListIndent - hang;
  format.dxOffset = hang;
  format.wNumberingTab = static_cast<WORD>(hang);
  SendMessageA(area, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

void SetCharacterEffects(HWND area, uint8_t effects) {
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  format.dwEffects = ((effects & kRichBold) ? CFE_BOLD : 0) | ((effects & kRichItalic) ? CFE_ITALIC : 0) |
                     ((effects & kRichUnderline) ? CFE_UNDERLINE : 0);
  SendMessageA(area, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void ReplaceSelection(HWND area, const char* text) {
  SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// False, with nothing shown, when the rendering found no memory.
bool ShowRichRendering(HWND area, const char* html) {
  RichText rich;
  if (!HtmlToRichText(html, &rich)) return false;
  SendMessageA(area, WM_SETREDRAW, FALSE, 0);
  SendMessageA(area, EM_SETSEL, 0, -1);
  ReplaceSelection(area, "");
  bool paragraphStart = true;
  for (size_t i = 0; i < rich.runs.Size(); i++) {
    const RichRun& run = rich.runs[i];
    // Each paragraph gets its format of its own: one a line break split off
    // may keep what the control worked out for the one before it.
    if (paragraphStart) SetParagraphFormat(area, run.indent, run.kind);
    SetCharacterEffects(area, run.effects);
    // Each run is inserted as a string of its own.
    char* start = rich.text.Data() + run.start;
    const char next = start[run.length];
    start[run.length] = 0;
    ReplaceSelection(area, start);
    start[run.length] = next;
    paragraphStart = run.length >= 2 && start[run.length - 1] == '\n';
  }
  // The reader starts at the top.
  SendMessageA(area, EM_SETSEL, 0, 0);
  SendMessageA(area, EM_SCROLLCARET, 0, 0);
  SendMessageA(area, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(area, nullptr, TRUE);
  return true;
}

// The plain rendering: plain text is made HTML first, so that both kinds
// render alike, following the rules a browser would apply to the text.
void ShowPlainRendering(HWND control, const char* text) {
  size_t length = std::strlen(text);
  char* buffer = static_cast<char*>(platform::HeapAllocate(HtmlBufferSize(length)));
  if (!buffer) return;
  std::memcpy(buffer, text, length + 1);
  if (IsHtmlText(buffer) || PlainToHtml(buffer)) {
    if (char* plain = HtmlToPlain(buffer)) {
      SetWindowTextA(control, plain);
      platform::HeapRelease(plain);
    }
  }
  platform::HeapRelease(buffer);
}

}  // namespace

bool ReplaceWithRichEdit(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  RECT area;
  GetWindowRect(edit, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  SetWindowLongA(edit, GWL_ID, 0);
  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichTextStyle, area.left, area.top, area.right - area.left + 1,
                              area.bottom - area.top + 1, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
  if (!rich) {
    SetWindowLongA(edit, GWL_ID, id);
    return false;
  }
  // Keeps the edit control's place in the tab order.
  SetWindowPos(rich, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(edit);
  if (LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0)) SendMessageA(rich, WM_SETFONT, font, FALSE);
  return true;
}

void ShowTextWithoutBrowser(HWND control, const char* text) {
  if (IsHtmlText(text) && IsRichEdit(control) && ShowRichRendering(control, text)) return;
  // An earlier formatted text must not leave its formats behind.
  ResetRichFormat(control);
  ShowPlainRendering(control, text);
}

void ResetRichFormat(HWND area) {
  if (!IsRichEdit(area)) return;
  SendMessageA(area, EM_SETSEL, 0, -1);
  SetParagraphFormat(area, 0, RichParagraph::Plain);
  SetCharacterEffects(area, 0);
}

}  // namespace vnk
