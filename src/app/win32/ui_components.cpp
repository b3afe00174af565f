#include "app/win32/ui_components.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/shell_state.h"

namespace vnk {

void InitUiComponents(ShellState& shell) {
  // Either rich-edit module may be missing; the start dialog then keeps its
  // plain edit control as the text area.
  shell.richEditModules[0] = LoadLibraryA("riched32.dll");
  shell.richEditModules[1] = LoadLibraryA("riched20.dll");
  InitCommonControls();
  // The destination's auto-completion and the new-style folder browser are
  // COM objects: they need OLE on this thread before the start dialog opens.
  OleInitialize(nullptr);
  // InitCommonControlsEx is looked up by name: the oldest common-controls
  // libraries do not export it.
  HMODULE commonControls = LoadLibraryA("COMCTL32.DLL");
  if (!commonControls) return;
  using InitEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto initEx = reinterpret_cast<InitEx>(reinterpret_cast<void*>(GetProcAddress(commonControls, "InitCommonControlsEx")));
  if (initEx) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, 0x7FF};
    initEx(&classes);
  }
  FreeLibrary(commonControls);
}

void PumpOneWindowMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return;
  if (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void FreeUiComponents(ShellState& shell) {
  OleUninitialize();
  for (void*& module : shell.richEditModules) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
    module = nullptr;
  }
}

}  // namespace vnk
