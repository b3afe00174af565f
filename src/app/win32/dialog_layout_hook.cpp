#include "app/win32/dialog_layout_hook.h"

#include <cstring>

#include "app/dialog_scale.h"
#include "app/text_overrides.h"
#include "base/strings.h"

namespace vnk {

namespace {

// At most this many controls are visited: no dialog of the module has more,
// and a broken window list cannot keep the hook going.
constexpr int kMaxControls = 512;

Box ToBox(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Sets a translated text only when it differs: setting the same text again
// would make a picture control reload its image by that name.
void TranslateWindowText(HWND window, const char* dialogName) {
  char text[kNameBufferSize];
  char translated[kNameBufferSize];
  if (GetWindowTextA(window, text, sizeof text) <= 0) return;
  TranslateText('$', dialogName, text, translated, sizeof translated);
  if (std::strcmp(text, translated) != 0) SetWindowTextA(window, translated);
}

void LayOutDialog(HWND dialog, const char* dialogName) {
  char entry[kNameBufferSize];
  TranslateText('$', dialogName, "", entry, sizeof entry);
  const DialogScale scale = ParseDialogScale(entry);

  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const Box windowBox = ToBox(window);
  if (scale.Applies()) {
    Placement size = ScaleDialog(scale, windowBox, client.right, client.bottom);
    SetWindowPos(dialog, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
  }
  TranslateWindowText(dialog, dialogName);

  const int frameHeight = GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int visited = 0; child && visited < kMaxControls; visited++) {
    TranslateWindowText(child, dialogName);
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

}  // namespace

void DialogLayoutHook(HWND dialog, UINT message, const char* dialogName) {
  if (message == WM_SETFONT) {
    // A dialog with its own font gets this before its controls exist, so
    // they are created mirrored too.
    if (gTextOverrides.rightToLeft) {
      SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    }
  } else if (message == WM_INITDIALOG) {
    LayOutDialog(dialog, dialogName);
  }
}

}  // namespace vnk
