#include "app/dialog_scale.h"

#include <cstdlib>
#include <cstring>

namespace vnk {

namespace {

// Percentages beyond this make no usable dialog; capping them keeps the
// arithmetic on screen coordinates far from overflow.
constexpr long kMaxPercent = 1000;

int ParsePercent(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(value < 0 ? 0 : value > kMaxPercent ? kMaxPercent : value);
}

// The frame around the client area, over both sides together. Window boxes
// are measured inclusively here, hence the + 1.
int BorderWidth(const Box& window, int clientWidth) { return window.right - window.left + 1 - clientWidth; }
int BorderHeight(const Box& window, int clientHeight) { return window.bottom - window.top + 1 - clientHeight; }

}  // namespace

DialogScale ParseDialogScale(const char* entry) {
  DialogScale scale;
  if (const char* star = std::strchr(entry, '*')) {
    scale.widthPercent = ParsePercent(entry);
    scale.heightPercent = ParsePercent(star + 1);
  }
  return scale;
}

Placement ScaleDialog(const DialogScale& scale, const Box& window, int clientWidth, int clientHeight) {
  return {window.left, window.top, clientWidth * scale.widthPercent / 100 + BorderWidth(window, clientWidth),
          clientHeight * scale.heightPercent / 100 + BorderHeight(window, clientHeight)};
}

Placement ScaleControl(const DialogScale& scale, const Box& dialogWindow, int clientWidth, int clientHeight,
                       int frameHeight, const Box& control) {
  int left = BorderWidth(dialogWindow, clientWidth) / 2;
  int top = BorderHeight(dialogWindow, clientHeight) - frameHeight;
  return {(control.left - dialogWindow.left - left) * scale.widthPercent / 100,
          (control.top - dialogWindow.top - top) * scale.heightPercent / 100,
          (control.right - control.left + 1) * scale.widthPercent / 100,
          (control.bottom - control.top + 1) * scale.heightPercent / 100};
}

}  // namespace vnk
