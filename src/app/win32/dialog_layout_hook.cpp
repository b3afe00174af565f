#include "app/win32/dialog_layout_hook.h"

#include <cstdint>
#include <cstring>

#include "app/dialog_scale.h"
#include "app/text_overrides.h"
#include "app/win32/module_state.h"
#include "base/strings.h"
#include "support/memory.h"

namespace vnk {

namespace {

// At most this many controls are visited: no dialog of the module has more,
// and a broken window list cannot keep the hook going.
constexpr int kMaxControls = 512;

Box ToBox(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Sets a translated text only when it differs: setting the same text again
// would make a picture control reload its image by that name.
void TranslateWindowText(const TextOverrides& overrides, HWND window, const char* dialogName) {
  char text[kNameBufferSize];
  char translated[kNameBufferSize];
  if (GetWindowTextA(window, text, sizeof text) <= 0) return;
  TranslateText(overrides, '$', dialogName, text, translated, sizeof translated);
  if (std::strcmp(text, translated) != 0) SetWindowTextA(window, translated);
}

void LayOutDialog(const TextOverrides& overrides, HWND dialog, const char* dialogName) {
  char entry[kNameBufferSize];
  TranslateText(overrides, '$', dialogName, "", entry, sizeof entry);
  const DialogScale scale = ParseDialogScale(entry);

  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const Box windowBox = ToBox(window);
  if (scale.Applies()) {
    Placement size = ScaleDialog(scale, windowBox, client.right, client.bottom);
    SetWindowPos(dialog, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
  }
  TranslateWindowText(overrides, dialog, dialogName);

  const int frameHeight = GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int visited = 0; child && visited < kMaxControls; visited++) {
    TranslateWindowText(overrides, child, dialogName);
    if (scale.Applies()) {
      RECT control;
      GetWindowRect(child, &control);
      Placement place = ScaleControl(scale, windowBox, client.right, client.bottom, frameHeight, ToBox(control));
      SetWindowPos(child, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

// The extended style of a dialog template: in a DLGTEMPLATEEX (which starts
// with version 1 and the signature 0xFFFF) after the help id, in a
// DLGTEMPLATE right after the style.
uint8_t* TemplateExtendedStyle(uint8_t* dialogTemplate, size_t size) {
  const bool extended = size >= 12 && dialogTemplate[0] == 1 && dialogTemplate[1] == 0 &&
                        dialogTemplate[2] == 0xFF && dialogTemplate[3] == 0xFF;
  const size_t offset = extended ? 8 : 4;
  return size >= offset + sizeof(DWORD) ? dialogTemplate + offset : nullptr;
}

}  // namespace

INT_PTR RunModuleDialog(ModuleState& module, const char* name, HWND owner, DLGPROC proc, DialogRequest& request) {
  request.module = &module;
  HINSTANCE instance = static_cast<HINSTANCE>(module.shell.instance);
  HRSRC resource = FindResourceA(instance, name, RT_DIALOG);
  HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
  const void* stored = loaded ? LockResource(loaded) : nullptr;
  const size_t size = resource ? SizeofResource(instance, resource) : 0;
  if (!stored || size == 0) return -1;
  // A copy, with WS_EX_LAYOUTRTL where the dialogs are mirrored: the
  // dialog is then made mirrored, controls and all.
  uint8_t* copy = static_cast<uint8_t*>(AllocateMemory(size));
  if (!copy) return -1;
  std::memcpy(copy, stored, size);
  uint8_t* extendedStyle = TemplateExtendedStyle(copy, size);
  if (module.shell.overrides.rightToLeft && extendedStyle) {
    DWORD style;
    std::memcpy(&style, extendedStyle, sizeof style);
    style |= WS_EX_LAYOUTRTL;
    std::memcpy(extendedStyle, &style, sizeof style);
  }
  const INT_PTR result = DialogBoxIndirectParamA(instance, reinterpret_cast<const DLGTEMPLATE*>(copy), owner, proc,
                                                 reinterpret_cast<LPARAM>(&request));
  FreeMemory(copy);
  return result;
}

void DialogLayoutHook(HWND dialog, UINT message, LPARAM lParam, const char* dialogName) {
  if (message != WM_INITDIALOG || !lParam) return;
  const ModuleState* module = reinterpret_cast<const DialogRequest*>(lParam)->module;
  if (module) LayOutDialog(module->shell.overrides, dialog, dialogName);
}

}  // namespace vnk
