// The HTML view. ShowText hides the text area and creates the HTML window
// in its place; the window's WM_CREATE creates the browser control
// ("Shell.Explorer") with a BrowserSite as its container, activates it in
// place, offline, and loads the text into it as a document written to a
// stream (never from a file or the network). Only when the browser has taken
// the document does the HTML window stay; any failure on the way leaves
// `loaded` clear and ShowText shows the text in the text area instead, with
// its formatting where that area is a rich edit (text_view.h).
//
// Nothing of this is shown to the user when it fails. So that a developer
// can still see where the browser step gave up (Wine, for one, has no
// browser engine unless one is installed), each failure is written once
// with OutputDebugString: a debugger shows it, and so does Wine with
// WINEDEBUG=+debugstr.
//
// The wait for the browser's document pumps the thread's messages, so the
// dialogs stay responsive while a text loads; it gives up after ten seconds.
#include "app/win32/html_view.h"

#include <commctrl.h>
#include <exdisp.h>
#include <ole2.h>

#include <new>

#include "app/browser_document.h"
#include "app/win32/browser_site.h"
#include "app/win32/text_view.h"
#include "app/win32/ui_components.h"
#include "support/format_text.h"

namespace vnk {

namespace {

constexpr char kClassName[] = "VnkHtmlClassName";
// CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS.
constexpr UINT kClassStyle = 0x0828;
// How long the browser may take to make its document.
constexpr DWORD kDocumentWaitMs = 10000;
// Between two looks at the browser while no message comes.
constexpr DWORD kDocumentPollMs = 10;
// The HTML document class, {25336920-03F9-11CF-8FD0-00AA00686F13}: the
// browser makes every HTML document it shows, about:blank too, from it.
constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

void NoteFailure(const char* step, HRESULT result) {
  char line[256];
  FormatText(line, sizeof line, "vnksfx: HTML view: %s failed (0x%08x); the text is shown without the browser\n",
             step, static_cast<unsigned>(result));
  OutputDebugStringA(line);
}

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* result = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &result)) ? static_cast<Interface*>(result) : nullptr;
}

OSVERSIONINFOA SystemVersion() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  return version;
}

// The browser controls of NT 4 and older cannot be hosted this way.
bool IsOldNt() {
  OSVERSIONINFOA version = SystemVersion();
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 1 && version.dwMajorVersion <= 4;
}

// Every browser reads UTF-8 except those of the first Windows 95 builds.
bool BrowserReadsUtf8() {
  OSVERSIONINFOA version = SystemVersion();
  return !(version.dwPlatformId != VER_PLATFORM_WIN32_NT && (version.dwBuildNumber & 0xFFFF) < 1998);
}

void RunVerb(IOleObject* object, LONG verb, BrowserSite* site, HWND window) {
  RECT position = site->Position();
  object->DoVerb(verb, nullptr, site, 0, window, &position);
}

// Creates the browser control in the HTML window, activated in place and
// offline. False, with the step noted, when it cannot be used.
bool CreateBrowser(HtmlView& view, HWND window) {
  if (IsOldNt()) {
    NoteFailure("the browser control on Windows NT 4 or older", E_NOTIMPL);
    return false;
  }
  view.site = new (std::nothrow) BrowserSite(window);
  if (!view.site) {
    NoteFailure("creating the container site", E_OUTOFMEMORY);
    return false;
  }
  CLSID browserClass;
  HRESULT result = CLSIDFromString(L"Shell.Explorer", &browserClass);
  if (FAILED(result)) {
    NoteFailure("finding Shell.Explorer", result);
    return false;
  }
  IUnknown* browser = nullptr;
  result = CoCreateInstance(browserClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&browser));
  if (FAILED(result) || !browser) {
    NoteFailure("creating the browser control", result);
    return false;
  }
  view.site->KeepBrowser(browser);

  IOleObject* object = Query<IOleObject>(browser, IID_IOleObject);
  IPersistStreamInit* persist = Query<IPersistStreamInit>(browser, IID_IPersistStreamInit);
  if (object && persist) {
    object->SetClientSite(view.site);
    persist->InitNew();
    RunVerb(object, OLEIVERB_INPLACEACTIVATE, view.site, window);
    RunVerb(object, OLEIVERB_SHOW, view.site, window);
    RunVerb(object, OLEIVERB_UIACTIVATE, view.site, window);
    view.browser = Query<IWebBrowser2>(browser, IID_IWebBrowser2);
  }
  if (persist) persist->Release();
  if (object) object->Release();
  if (!view.browser) {
    NoteFailure("asking the browser control for its interfaces", E_NOINTERFACE);
    return false;
  }
  view.browser->put_Offline(VARIANT_TRUE);
  return true;
}

// Without its HTML engine the browser would never make a document, and the
// wait for one would only hold the dialog up for its ten seconds. A system
// with the browser control has the engine; Wine has it only when its
// browser engine is installed and enabled.
HRESULT FindHtmlEngine() {
  IClassFactory* factory = nullptr;
  HRESULT result = CoGetClassObject(kHtmlDocumentClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(result) && factory) {
    factory->Release();
    return S_OK;
  }
  return FAILED(result) ? result : E_NOINTERFACE;
}

// The browser's document, waited for while the thread's messages are
// handled; null when none came in time.
IDispatch* WaitForDocument(IWebBrowser2* browser) {
  const DWORD start = GetTickCount();
  for (;;) {
    IDispatch* document = nullptr;
    if (SUCCEEDED(browser->get_Document(&document)) && document) return document;
    if (GetTickCount() - start >= kDocumentWaitMs) return nullptr;
    MsgWaitForMultipleObjectsEx(0, nullptr, kDocumentPollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    PumpOneWindowMessage();
  }
}

// A stream over the document built for `text`; null without memory.
IStream* DocumentStream(const char* text) {
  const size_t size = BrowserDocumentSize(lstrlenA(text));
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return nullptr;
  char* block = static_cast<char*>(GlobalLock(memory));
  const size_t length = BuildBrowserDocument(text, BrowserReadsUtf8(), block, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
    GlobalFree(memory);
    return nullptr;
  }
  // The block may be larger than asked for: the stream ends with the document.
  ULARGE_INTEGER streamSize;
  streamSize.QuadPart = length;
  stream->SetSize(streamSize);
  return stream;
}

// Loads the view's text into the browser; sets `loaded` when it took it.
void LoadDocument(HtmlView& view) {
  HRESULT result = FindHtmlEngine();
  if (FAILED(result)) {
    NoteFailure("the browser control is in place, but loading its HTML engine", result);
    return;
  }
  BSTR blank = SysAllocString(L"about:blank");
  VARIANT none;
  VariantInit(&none);
  result = view.browser->Navigate(blank, &none, &none, &none, &none);
  SysFreeString(blank);
  if (FAILED(result)) {
    NoteFailure("opening about:blank", result);
    return;
  }
  IStream* stream = DocumentStream(view.text);
  if (!stream) {
    NoteFailure("making the document", E_OUTOFMEMORY);
    return;
  }
  IDispatch* document = WaitForDocument(view.browser);
  if (!document) {
    NoteFailure("waiting for the browser's document", E_ABORT);
  } else if (IPersistStreamInit* persist = Query<IPersistStreamInit>(document, IID_IPersistStreamInit)) {
    persist->InitNew();
    result = persist->Load(stream);
    view.loaded = SUCCEEDED(result);
    if (!view.loaded) NoteFailure("loading the document", result);
    persist->Release();
  } else {
    NoteFailure("asking the document for IPersistStreamInit", E_NOINTERFACE);
  }
  if (document) document->Release();
  stream->Release();
}

void PlaceBrowser(HtmlView& view, int width, int height) {
  if (!view.site) return;
  view.site->SetPosition(width, height);
  IUnknown* browser = view.site->Browser();
  if (IOleInPlaceObject* inPlace = browser ? Query<IOleInPlaceObject>(browser, IID_IOleInPlaceObject) : nullptr) {
    inPlace->SetObjectRects(&view.site->Position(), &view.site->Position());
    inPlace->Release();
  }
}

void ReleaseBrowser(HtmlView& view, HWND window) {
  if (view.browser) view.browser->Release();
  view.browser = nullptr;
  if (BrowserSite* site = view.site) {
    view.site = nullptr;
    if (IUnknown* browser = site->Browser()) {
      if (IOleObject* object = Query<IOleObject>(browser, IID_IOleObject)) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
      }
      if (IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(browser, IID_IOleInPlaceObject)) {
        inPlace->UIDeactivate();
        inPlace->InPlaceDeactivate();
        inPlace->Release();
      }
      site->ReleaseBrowser();
    }
    site->Release();
  }
  if (view.window == window) view.window = nullptr;
}

LRESULT CALLBACK HtmlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  if (auto* view = reinterpret_cast<HtmlView*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
    switch (message) {
      case WM_CREATE:
        if (CreateBrowser(*view, window)) LoadDocument(*view);
        break;
      case WM_SIZE:
        PlaceBrowser(*view, LOWORD(lParam), HIWORD(lParam));
        break;
      case WM_DESTROY:
        ReleaseBrowser(*view, window);
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterHtmlClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = kClassStyle;
  windowClass.lpfnWndProc = HtmlWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  // From the second text on the class exists already.
  RegisterClassExA(&windowClass);
}

}  // namespace

void ShowText(HtmlView& view, HWND textControl, HINSTANCE instance, const char* text) {
  if (!view.oleInitialized) {
    view.oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    InitCommonControls();
  }
  view.instance = instance;
  view.loaded = false;
  ShowWindow(textControl, SW_HIDE);
  RegisterHtmlClass(instance);
  view.text = text;

  HWND parent = GetParent(textControl);
  RECT area;
  GetWindowRect(textControl, &area);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  CloseHtml(view);
  view.window = CreateWindowExA(0, kClassName, nullptr, WS_CHILD, area.left + 1, area.top,
                                area.right - area.left - 2, area.bottom - area.top, parent, nullptr, instance, &view);
  view.text = nullptr;
  if (view.window) {
    ShowWindow(view.window, SW_SHOW);
    UpdateWindow(view.window);
  }
  if (view.loaded) return;

  CloseHtml(view);
  ShowWindow(textControl, SW_SHOW);
  ShowTextWithoutBrowser(textControl, text);
}

void CloseHtml(HtmlView& view) {
  if (view.window) DestroyWindow(view.window);
  view.window = nullptr;
}

void DestroyHtmlView(HtmlView& view) {
  CloseHtml(view);
  if (view.oleInitialized) OleUninitialize();
  view.oleInitialized = false;
}

}  // namespace vnk
