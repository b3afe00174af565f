/*
 * Implements one reference-counted object that answers the browser control's queries for
 * IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame and IDispatch, all served by the same object.
 * Its job is to tell the control where it lives: GetWindow and GetWindowContext report the host
 * window and its client rectangle. Most other calls are declined with E_NOTIMPL or accepted as
 * no-ops. The count starts at one, and the last Release drops the browser reference the site keeps
 * before the site deletes itself.
 */
#include "app/win32/browser_site.h"

namespace vnk {

BrowserSite::BrowserSite(HWND window) : window_(window) {
  RECT client;
  // If GetClientRect fails, position_ keeps its all-zero initial rectangle.
  if (GetClientRect(window, &client)) SetPosition(client.right, client.bottom);
}

void BrowserSite::ReleaseBrowser() {
  if (browser_) browser_->Release();
  // Nulled so that a second call, or the final Release after this call, cannot release the same
  // browser twice.
  browser_ = nullptr;
}

HRESULT BrowserSite::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  // IUnknown is served through the IOleClientSite base, so every IUnknown query returns the same
  // pointer and identity comparisons by the caller hold.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *result = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceSite)) {
    *result = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceFrame)) {
    *result = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch)) {
    *result = static_cast<IDispatch*>(this);
  } else {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  // Every interface handed out holds a reference, the object itself too:
  // the caller releases what it got.
  AddRef();
  return S_OK;
}

ULONG BrowserSite::AddRef() { return ++references_; }

ULONG BrowserSite::Release() {
  // The count is read into a local because the object may be deleted below, and the member must
  // not be touched after that.
  ULONG left = --references_;
  if (left == 0) {
    // The kept browser is released before deletion because browser_ is a member and is gone once
    // the object is freed.
    ReleaseBrowser();
    delete this;
  }
  return left;
}

HRESULT BrowserSite::SaveObject() { return E_NOTIMPL; }
HRESULT BrowserSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
HRESULT BrowserSite::GetContainer(IOleContainer** container) {
  // There is no container object: the out pointer is nulled and the query is refused.
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}
HRESULT BrowserSite::ShowObject() { return S_OK; }
HRESULT BrowserSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT BrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT BrowserSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  // The handle is written even for a destroyed window, and S_FALSE tells the caller that it is not
  // a live window.
  return IsWindow(window_) ? S_OK : S_FALSE;
}
HRESULT BrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT BrowserSite::CanInPlaceActivate() { return S_OK; }
HRESULT BrowserSite::OnInPlaceActivate() { return S_OK; }
HRESULT BrowserSite::OnUIActivate() { return S_OK; }

HRESULT BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                      LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame is handed out with its own reference, which the control releases; there is no
    // separate document window, so that pointer is null.
    AddRef();
  }
  if (document) *document = nullptr;
  RECT client = {};
  // Position and clip get the same client rectangle, so the control fills the whole client area
  // uncut; if GetClientRect fails, both are zero-sized.
  GetClientRect(window_, &client);
  if (position) CopyRect(position, &client);
  if (clip) CopyRect(clip, &client);
  if (frameInfo) {
    frameInfo->cb = sizeof *frameInfo;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = window_;
    frameInfo->haccel = nullptr;
    // No accelerator table is offered to the control.
    frameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

HRESULT BrowserSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT BrowserSite::OnUIDeactivate(BOOL) { return E_NOTIMPL; }
HRESULT BrowserSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT BrowserSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT BrowserSite::DeactivateAndUndo() { return E_NOTIMPL; }
HRESULT BrowserSite::OnPosRectChange(LPCRECT) { return S_OK; }

HRESULT BrowserSite::GetBorder(LPRECT) { return E_NOTIMPL; }
HRESULT BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return E_NOTIMPL; }
HRESULT BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
HRESULT BrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT BrowserSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT BrowserSite::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT BrowserSite::TranslateAccelerator(LPMSG, WORD) { return S_OK; }

HRESULT BrowserSite::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  // Every requested id is set to DISPID_UNKNOWN; for example, with count 2 both entries become
  // DISPID_UNKNOWN, and the call reports the names unknown.
  for (UINT i = 0; ids && i < count; i++) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT BrowserSite::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  // Every DISPID is refused, so no property is answered through this dispatch.
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace vnk
