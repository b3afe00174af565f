// vnkbrowser: an in-process COM server that stands in for the system's web
// browser object, so that the module's HTML view runs under Wine, which has
// no browser engine in the test sessions. A scenario registers this DLL in
// its own prefix under the web browser's class id and the HTML document's.
//
// It implements what the view calls and nothing more. Each call is recorded,
// one line with its arguments, in the file named by VNK_BROWSER_RECORD; so
// are the answers of the view's client site to the questions a browser asks
// it while it activates in place and deactivates, and the references left
// whenever one of the stand-in's objects or the site is released. The
// document the view loads is shown, without its byte order mark, in a static
// child (control id 4001) of the window the browser is activated in, where
// vnkdriver reads it.
#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The control id of the window that shows the loaded document.
constexpr int kDocumentWindowId = 4001;

// DllGetClassObject compares the requested class id with these two to choose browserClass or
// documentClass. Any other id is refused.
constexpr CLSID kWebBrowserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
// The browser asks its client site's ambient properties for its download
// options.
constexpr DISPID kAmbientDownloadControl = -5512;

// Does nothing unless VNK_BROWSER_RECORD is set. The file is opened, appended to and closed for
// every line, and shared for reading and writing, so each line is in the file as soon as Note
// returns.
void Note(const char* format, ...) {
  char variable[MAX_PATH];
  if (!GetEnvironmentVariableA("VNK_BROWSER_RECORD", variable, sizeof variable)) return;
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf returns the full length even when it cuts the text. A 1500-character message gives
  // 1500 here, is clamped to 1022, and the newline at index 1022 makes 1023 bytes written. No
  // terminator is needed, because the line is written by length.
  int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  if (length > static_cast<int>(sizeof line) - 2) length = sizeof line - 2;
  line[length++] = '\n';
  HANDLE file = CreateFileA(variable, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

// Interfaces not in the table are spelled out as a braced hex id in a static buffer, which each
// such call overwrites.
const char* InterfaceName(REFIID iid) {
  static char other[64];
  static const struct {
    const IID* iid;
    const char* name;
  } kNames[] = {
      {&IID_IUnknown, "IUnknown"},
      {&IID_IDispatch, "IDispatch"},
      {&IID_IClassFactory, "IClassFactory"},
      {&IID_IOleObject, "IOleObject"},
      {&IID_IOleWindow, "IOleWindow"},
      {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
      {&IID_IPersist, "IPersist"},
      {&IID_IPersistStreamInit, "IPersistStreamInit"},
      {&IID_IWebBrowser, "IWebBrowser"},
      {&IID_IWebBrowserApp, "IWebBrowserApp"},
      {&IID_IWebBrowser2, "IWebBrowser2"},
  };
  for (const auto& known : kNames) {
    if (IsEqualIID(iid, *known.iid)) return known.name;
  }
  std::snprintf(other, sizeof other, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1],
                iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
  return other;
}

// Other codes are written as hex into a static buffer, so each returned text holds only until the
// next call for an unnamed code.
const char* Result(HRESULT result) {
  static char text[16];
  if (result == S_OK) return "S_OK";
  if (result == S_FALSE) return "S_FALSE";
  if (result == E_NOTIMPL) return "E_NOTIMPL";
  if (result == E_NOINTERFACE) return "E_NOINTERFACE";
  if (result == DISP_E_MEMBERNOTFOUND) return "DISP_E_MEMBERNOTFOUND";
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// "L,T,R,B", or "null".
const char* RectText(const RECT* rect, char* text, size_t size) {
  if (!rect) return "null";
  std::snprintf(text, size, "%ld,%ld,%ld,%ld", rect->left, rect->top, rect->right, rect->bottom);
  return text;
}

// The class name of a window, or "no window".
const char* WindowText(HWND window, char* text, int size) {
  // A null window gives "null". A handle that GetClassNameA cannot name gives "no window".
  if (!window) return "null";
  if (!GetClassNameA(window, text, size)) return "no window";
  return text;
}

// VT_ERROR is how a caller passes an optional argument it leaves out, hence "missing".
const char* VariantType(const VARIANT* value) {
  if (!value) return "null";
  switch (value->vt) {
    case VT_EMPTY:
      return "empty";
    case VT_ERROR:
      return "missing";
    default:
      return "a value";
  }
}

const char* VerbName(LONG verb) {
  switch (verb) {
    case OLEIVERB_SHOW:
      return "SHOW";
    case OLEIVERB_INPLACEACTIVATE:
      return "INPLACEACTIVATE";
    case OLEIVERB_UIACTIVATE:
      return "UIACTIVATE";
    default:
      return "another verb";
  }
}

// What the stand-in's objects share: a reference count, and a QueryInterface
// that answers with Derived::InterfaceFor (the interface pointer for an id,
// or null); each QueryInterface and Release is recorded under Derived::kName.
// An object is deleted when its last reference goes; what it must let go of
// then is in its destructor.
template <typename Derived, typename... Interfaces>
class RecordedObject : public Interfaces... {
 public:
  // The call is recorded before the lookup, so interfaces that are refused appear in the record
  // too. On success the caller gets its own reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override {
    Note("%s.QueryInterface %s", Derived::kName, InterfaceName(iid));
    *result = static_cast<Derived*>(this)->InterfaceFor(iid);
    if (!*result) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Deletes through the virtual destructor, so the derived class's cleanup runs. Each Release is
  // recorded with the count it leaves.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    Note("%s.Release -> %lu", Derived::kName, left);
    if (!left) delete this;
    return left;
  }

 protected:
  // The protected constructor and virtual destructor, together with the private destructors below,
  // mean only Release can delete an object.
  RecordedObject() = default;
  virtual ~RecordedObject() = default;

 private:
  // The creator holds the first reference. A new object that is released without any
  // QueryInterface is deleted at once, which is what CreateInstance counts on.
  ULONG references_ = 1;
};

// The document the browser makes once it has navigated: it takes the view's
// stream and shows it in the browser's window.
class Document final : public RecordedObject<Document, IDispatch, IPersistStreamInit> {
 public:
  static constexpr const char* kName = "Document";
  // shownIn_ points at the browser's window_ field, not a copy of the handle. The document
  // therefore uses whatever window the browser has when Load runs, and sees null while the browser
  // is not active in place.
  explicit Document(HWND* shownIn) : shownIn_(shownIn) {}

  // IUnknown is answered with the IDispatch base, so every request for IUnknown gets the same
  // pointer.
  void* InterfaceFor(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) return static_cast<IDispatch*>(this);
    if (IsEqualIID(iid, IID_IPersistStreamInit) || IsEqualIID(iid, IID_IPersist)) {
      return static_cast<IPersistStreamInit*>(this);
    }
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Note("Document.InitNew");
    return S_OK;
  }
  // Reads the stream from where it stands to its end, as the browser does.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override {
    // The size from Stat is only recorded, next to the count actually read. The read starts from
    // the stream's current position.
    STATSTG status = {};
    stream->Stat(&status, STATFLAG_NONAME);
    // The buffers are static because 1 MiB does not belong on the stack. One byte is kept for the
    // terminator, so a longer stream is cut at 1 MiB minus one byte.
    static char text[1 << 20];
    ULONG length = 0;
    // got starts at 1 so the loop runs at least once. It ends on a read of zero bytes, a failed
    // read, or a full buffer.
    for (ULONG got = 1; got && length < sizeof text - 1;) {
      got = 0;
      if (FAILED(stream->Read(text + length, sizeof text - 1 - length, &got))) break;
      length += got;
    }
    text[length] = 0;
    const bool utf8Mark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    Note("Document.Load stream of %lu bytes, read %lu, %s", static_cast<unsigned long>(status.cbSize.QuadPart),
         length, utf8Mark ? "UTF-8 with a byte order mark" : "without a byte order mark");
    // With no window the stream is still read and recorded, and the load still reports success.
    if (!*shownIn_) {
      Note("Document.Load: no window to show the document in");
      return S_OK;
    }
    static wchar_t wide[1 << 20];
    const char* start = utf8Mark ? text + 3 : text;
    // A length of -1 converts through the terminator. UTF-8 is used when there was a mark;
    // otherwise the ANSI code page. A result of 0 means the conversion failed, and an empty text
    // is shown instead.
    int wideLength =
        MultiByteToWideChar(utf8Mark ? CP_UTF8 : CP_ACP, 0, start, -1, wide, sizeof wide / sizeof *wide);
    if (!wideLength) wide[0] = 0;
    SetWindowTextW(*shownIn_, wide);
    return S_OK;
  }

 private:
  ~Document() override = default;
  HWND* shownIn_;
};

// The browser object.
class Browser final
    : public RecordedObject<Browser, IWebBrowser2, IOleObject, IOleInPlaceObject, IPersistStreamInit> {
 public:
  static constexpr const char* kName = "Browser";
  Browser() = default;

  // IDispatch, IWebBrowser, IWebBrowserApp and IWebBrowser2 all answer with the IWebBrowser2 base,
  // because each interface in that chain derives from the one before. IOleWindow is likewise a
  // base of IOleInPlaceObject.
  void* InterfaceFor(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IWebBrowser) ||
        IsEqualIID(iid, IID_IWebBrowserApp) || IsEqualIID(iid, IID_IWebBrowser2)) {
      return static_cast<IWebBrowser2*>(this);
    }
    if (IsEqualIID(iid, IID_IOleObject)) return static_cast<IOleObject*>(this);
    if (IsEqualIID(iid, IID_IOleInPlaceObject) || IsEqualIID(iid, IID_IOleWindow)) {
      return static_cast<IOleInPlaceObject*>(this);
    }
    if (IsEqualIID(iid, IID_IPersistStreamInit) || IsEqualIID(iid, IID_IPersist)) {
      return static_cast<IPersistStreamInit*>(this);
    }
    return nullptr;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    Note("Browser.SetClientSite %s", site ? "the site" : "null");
    if (site_) {
      ULONG left = site_->Release();
      Note("site released -> %lu", left);
    }
    site_ = site;
    if (!site_) return S_OK;
    site_->AddRef();
    IDispatch* ambient = nullptr;
    if (SUCCEEDED(site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient))) && ambient) {
      DISPPARAMS none = {};
      VARIANT value;
      VariantInit(&value);
      HRESULT result = ambient->Invoke(kAmbientDownloadControl, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                       &none, &value, nullptr, nullptr);
      Note("site ambient download control -> %s", Result(result));
      VariantClear(&value);
      ambient->Release();
    } else {
      Note("site IDispatch -> none");
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
  // Deactivate does nothing when the browser is not active in place, so Close may come at any
  // time.
  HRESULT STDMETHODCALLTYPE Close(DWORD option) override {
    Note("Browser.Close %s", option == OLECLOSE_NOSAVE ? "NOSAVE" : "another option");
    Deactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // The site passed to DoVerb is only compared with the one from SetClientSite. In-place
  // activation always uses the stored site_.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                   LPCRECT position) override {
    char rect[64], parentClass[64];
    Note("Browser.DoVerb %s site=%s parent=%s position=%s", VerbName(verb),
         site == site_ ? "the site" : "another", WindowText(parent, parentClass, sizeof parentClass),
         RectText(position, rect, sizeof rect));
    switch (verb) {
      case OLEIVERB_INPLACEACTIVATE:
        return ActivateInPlace();
      case OLEIVERB_SHOW: {
        HRESULT result = ActivateInPlace();
        if (FAILED(result)) return result;
        // The window is made without WS_VISIBLE, so only this verb shows it. The other verbs leave
        // the document window hidden.
        Note("site ShowObject -> %s", Result(site_->ShowObject()));
        ShowWindow(window_, SW_SHOW);
        return S_OK;
      }
      case OLEIVERB_UIACTIVATE: {
        HRESULT result = ActivateInPlace();
        if (FAILED(result)) return result;
        // uiActive_ keeps OnUIActivate to one call until DeactivateUi clears the flag.
        if (!uiActive_) {
          uiActive_ = true;
          Note("site OnUIActivate -> %s", Result(inPlaceSite_->OnUIActivate()));
        }
        return S_OK;
      }
      default:
        // Any other verb is answered with OLEOBJ_S_INVALIDVERB.
        return OLEOBJ_S_INVALIDVERB;
    }
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow and IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Records whether the browser was active in place before Deactivate runs.
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
    Note("Browser.InPlaceDeactivate (%s)", inPlaceSite_ ? "active" : "not active");
    Deactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override {
    Note("Browser.UIDeactivate (%s)", uiActive_ ? "active" : "not active");
    DeactivateUi();
    return S_OK;
  }
  // Only the position moves the window; clip is just recorded. For example, position 10,20,310,220
  // becomes MoveWindow(10, 20, 300, 200).
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override {
    char positionText[64], clipText[64];
    Note("Browser.SetObjectRects position=%s clip=%s", RectText(position, positionText, sizeof positionText),
         RectText(clip, clipText, sizeof clipText));
    if (window_ && position) {
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IPersistStreamInit
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Note("Browser.InitNew");
    return S_OK;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IWebBrowser: what the view calls.
  HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
                                     VARIANT* headers) override {
    // Zero-filled, and converted into one byte less than its size, so a URL cut at 255 bytes stays
    // terminated. Navigating only sets navigated_; nothing is loaded here.
    char address[256] = {};
    if (url) WideCharToMultiByte(CP_ACP, 0, url, -1, address, sizeof address - 1, nullptr, nullptr);
    Note("Browser.Navigate %s flags=%s frame=%s post=%s headers=%s", address, VariantType(flags),
         VariantType(frame), VariantType(postData), VariantType(headers));
    navigated_ = true;
    return S_OK;
  }
  // Like a browser, the document is not there at once: the first look after
  // navigating finds none, and makes it.
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override {
    *document = nullptr;
    if (!navigated_) {
      Note("Browser.get_Document -> none (not navigated)");
      return S_OK;
    }
    if (!document_) {
      // The browser keeps this first reference itself and releases it in its destructor. Each
      // later get_Document adds one reference for its caller.
      document_ = new Document(&window_);
      Note("Browser.get_Document -> none (still loading)");
      return S_OK;
    }
    document_->AddRef();
    *document = document_;
    Note("Browser.get_Document -> the document");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoHome() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Left(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Left(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Top(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Top(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Width(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Width(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Height(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Height(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }

  // IWebBrowserApp
  HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }

  // IWebBrowser2
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // Recorded so a scenario can check the view asked for offline mode. The value is not kept.
  HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL offline) override {
    Note("Browser.put_Offline %s", offline == VARIANT_TRUE ? "TRUE" : "FALSE");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  // The last reference has gone.
  ~Browser() override {
    Deactivate();
    if (site_) Note("Browser: the client site is still held on destruction");
    if (document_) document_->Release();
  }

  // In-place activation as a browser does it: the site is asked whether it
  // may, told that it happens, asked for its window and frame, and the
  // browser's window is made in the site's window at the place it gives.
  HRESULT ActivateInPlace() {
    if (inPlaceSite_) return S_OK;
    if (!site_ || FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_))) ||
        !inPlaceSite_) {
      Note("site IOleInPlaceSite -> none");
      return E_UNEXPECTED;
    }
    HRESULT result = inPlaceSite_->CanInPlaceActivate();
    Note("site CanInPlaceActivate -> %s", Result(result));
    // Drop lets go of the in-place site and clears it, so the next verb starts activation from the
    // beginning.
    if (result != S_OK) return Drop(E_FAIL);
    Note("site OnInPlaceActivate -> %s", Result(inPlaceSite_->OnInPlaceActivate()));
    HWND siteWindow = nullptr;
    char className[64];
    result = inPlaceSite_->GetWindow(&siteWindow);
    Note("site GetWindow -> %s %s", Result(result), WindowText(siteWindow, className, sizeof className));
    if (FAILED(result) || !siteWindow) return Drop(E_FAIL);
    IOleInPlaceUIWindow* uiWindow = nullptr;
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof frameInfo;
    // frame_ keeps the reference it receives until Deactivate. The document window from uiWindow
    // is released straight away, because nothing here uses it.
    result = inPlaceSite_->GetWindowContext(&frame_, &uiWindow, &position, &clip, &frameInfo);
    char positionText[64], clipText[64], frameClass[64];
    Note("site GetWindowContext -> %s frame=%s document=%s position=%s clip=%s frameWindow=%s", Result(result),
         frame_ ? "given" : "none", uiWindow ? "given" : "none", RectText(&position, positionText, sizeof positionText),
         RectText(&clip, clipText, sizeof clipText), WindowText(frameInfo.hwndFrame, frameClass, sizeof frameClass));
    if (uiWindow) uiWindow->Release();
    if (FAILED(result)) return Drop(E_FAIL);
    // The static child gets id 4001 so vnkdriver can find it in the site's window. It is created
    // hidden, at the position the site gave.
    window_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_LEFT | SS_NOPREFIX, position.left, position.top,
                              position.right - position.left, position.bottom - position.top, siteWindow,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDocumentWindowId)),
                              GetModuleHandleA(nullptr), nullptr);
    return S_OK;
  }
  // Returns the given result so callers can fail and let go in one statement.
  HRESULT Drop(HRESULT result) {
    inPlaceSite_->Release();
    inPlaceSite_ = nullptr;
    return result;
  }

  // FALSE tells the site there is nothing to undo. The flag is cleared before the call.
  void DeactivateUi() {
    if (!uiActive_) return;
    uiActive_ = false;
    Note("site OnUIDeactivate -> %s", Result(inPlaceSite_->OnUIDeactivate(FALSE)));
  }

  // Leaves the in-place state: the window goes, the site is told, and the
  // frame and in-place site are let go.
  void Deactivate() {
    // Order matters: UI deactivation first, then the window, then the site is told, and only then
    // are the frame and in-place site let go. The reference counts they leave are recorded.
    DeactivateUi();
    if (!inPlaceSite_) return;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    Note("site OnInPlaceDeactivate -> %s", Result(inPlaceSite_->OnInPlaceDeactivate()));
    if (frame_) Note("site frame released -> %lu", frame_->Release());
    frame_ = nullptr;
    Note("site in-place site released -> %lu", inPlaceSite_->Release());
    inPlaceSite_ = nullptr;
  }

  IOleClientSite* site_ = nullptr;
  // Non-null exactly while the browser is active in place. ActivateInPlace and Deactivate both key
  // on it.
  IOleInPlaceSite* inPlaceSite_ = nullptr;
  IOleInPlaceFrame* frame_ = nullptr;
  // The static child that shows the document. Document reads this field through a pointer.
  HWND window_ = nullptr;
  bool uiActive_ = false;
  bool navigated_ = false;
  Document* document_ = nullptr;
};

// The class object of either class. The HTML document's is only looked up
// (the view checks that an engine is there); the browser makes its own.
class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(const char* name) : name_(name) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *result = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
  }
  // The two class objects live as long as the DLL.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Aggregation is refused. Only the browser factory makes objects; the HTML document's factory
  // answers E_NOTIMPL. If QueryInterface fails, the Release after it takes the count from 1 to 0
  // and deletes the new browser. If it succeeds, the caller is left holding the only reference.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
    Note("%s class: CreateInstance %s", name_, InterfaceName(iid));
    *result = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (std::strcmp(name_, "browser") != 0) return E_NOTIMPL;
    Browser* browser = new Browser();
    HRESULT status = browser->QueryInterface(iid, result);
    browser->Release();
    return status;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  const char* name_;
};

// Static objects whose lifetime is the DLL's, which is what the constant reference counts rely on.
ClassFactory browserClass("browser");
ClassFactory documentClass("HTML document");

}  // namespace

// Picks the factory by class id and records the request, including classes it does not serve. The
// factory's QueryInterface then answers only IUnknown and IClassFactory.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  ClassFactory* factory = IsEqualCLSID(clsid, kWebBrowserClass)     ? &browserClass
                          : IsEqualCLSID(clsid, kHtmlDocumentClass) ? &documentClass
                                                                    : nullptr;
  Note("DllGetClassObject %s %s", factory == &browserClass ? "web browser" : factory ? "HTML document" : "other",
       InterfaceName(iid));
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->QueryInterface(iid, result);
}

// The DLL stays loaded for the process: the records it writes are all there
// is to it.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
