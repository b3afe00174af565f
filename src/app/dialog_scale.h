// The scale entry of the replacement texts: a dialog's text entry for the
// empty source text, "W*H", enlarges or shrinks the dialog and every control
// in it to W percent of its width and H percent of its height. The geometry
// is computed here; the dialog hook applies it to the windows.
#pragma once

namespace vnk {

struct DialogScale {
  int widthPercent = 100;
  int heightPercent = 100;
  bool Applies() const { return widthPercent != 100 || heightPercent != 100; }
};

// "120*110" gives 120 and 110; a text without "*" leaves 100 and 100.
DialogScale ParseDialogScale(const char* entry);

struct Box {
  int left, top, right, bottom;
};

struct Placement {
  int x, y, width, height;
};

// The dialog's new outer size from its window box and client size, taken
// before any change: the client area is scaled, the frame kept.
Placement ScaleDialog(const DialogScale& scale, const Box& window, int clientWidth, int clientHeight);

// A control's new place in the dialog's client area, from its screen box and
// the dialog's window box and client size, both taken before the dialog
// changed. The client area's offset in the window is estimated: half the
// horizontal border on the left, and above it the whole vertical border but
// one frame of `frameHeight` (the caption and the upper frame).
Placement ScaleControl(const DialogScale& scale, const Box& dialogWindow, int clientWidth, int clientHeight,
                       int frameHeight, const Box& control);

}  // namespace vnk
