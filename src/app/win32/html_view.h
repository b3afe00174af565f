// Shows a start or license text in the system's browser control, placed as
// a child window exactly over the dialog's text area; where the control
// cannot be used, the text area itself shows the text (text_view.h).
#pragma once
#include <windows.h>

struct IWebBrowser2;

namespace vnk {

class BrowserSite;

struct HtmlView {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;          // the HTML window, or null
  BrowserSite* site = nullptr;    // the browser's container site, or null
  IWebBrowser2* browser = nullptr;
  const char* text = nullptr;     // borrowed while ShowText runs
  bool oleInitialized = false;    // this view called OleInitialize
  bool loaded = false;            // the browser holds the text
};

// Shows `text` (plain or HTML) in place of `textControl`. The text stays the
// caller's and may be freed when the call returns.
void ShowText(HtmlView& view, HWND textControl, HINSTANCE instance, const char* text);

// Removes the HTML window, if there is one, so that the text area under it
// can be seen.
void CloseHtml(HtmlView& view);

// At process end: the window goes, and OLE is left as often as the view
// entered it.
void DestroyHtmlView(HtmlView& view);

}  // namespace vnk
