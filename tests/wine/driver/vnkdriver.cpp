// vnkdriver: drives the module's windows from a test, the way a user would.
// It runs under Wine beside the module and talks to its windows with the
// ordinary window functions, which is sturdier than synthesising X events.
//
//   vnkdriver wait TITLE [TIMEOUT_MS]      wait until a window titled TITLE exists
//   vnkdriver gone TITLE [TIMEOUT_MS]      wait until no such window exists
//   vnkdriver click TITLE ID [TIMEOUT_MS]  press the button with control id ID
//   vnkdriver text TITLE ID [TIMEOUT_MS]   print the text of control ID
//
// Exit status: 0 done, 1 timed out, 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND WaitForWindow(const char* title, DWORD timeoutMs, bool present) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowA(nullptr, title);
    if ((window != nullptr) == present) return present ? window : HWND_DESKTOP;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

int Usage() {
  std::fputs("usage: vnkdriver wait|gone TITLE [TIMEOUT_MS] | click|text TITLE ID [TIMEOUT_MS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const char* command = argv[1];
  const char* title = argv[2];
  const bool takesId = !std::strcmp(command, "click") || !std::strcmp(command, "text");
  if (takesId && argc < 4) return Usage();
  const int timeoutArg = takesId ? 4 : 3;
  DWORD timeoutMs = argc > timeoutArg ? std::strtoul(argv[timeoutArg], nullptr, 10) : 30000;

  if (!std::strcmp(command, "gone")) return WaitForWindow(title, timeoutMs, false) ? 0 : 1;
  HWND window = WaitForWindow(title, timeoutMs, true);
  if (!window) {
    std::fprintf(stderr, "vnkdriver: no window titled \"%s\"\n", title);
    return 1;
  }
  if (!std::strcmp(command, "wait")) return 0;

  int id = std::atoi(argv[3]);
  HWND control = GetDlgItem(window, id);
  if (!std::strcmp(command, "click")) {
    // Posted, not sent: the dialog may end while handling it.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return 0;
  }
  if (!std::strcmp(command, "text")) {
    char text[8192] = {};
    GetWindowTextA(control, text, sizeof text);
    std::printf("%s\n", text);
    return 0;
  }
  return Usage();
}
