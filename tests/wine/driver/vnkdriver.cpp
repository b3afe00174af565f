// vnkdriver: drives the module's windows from a test, the way a user would.
// It runs under Wine beside the module and talks to its windows with the
// ordinary window functions, which is sturdier than synthesising X events.
// Windows are found by their exact title, controls by their id (among the
// window's children first, then among all its descendants).
//
//   vnkdriver wait TITLE [TIMEOUT_MS]           wait until a window titled TITLE is visible
//   vnkdriver gone TITLE [TIMEOUT_MS]           wait until no such window exists
//   vnkdriver click TITLE ID [TIMEOUT_MS]       press the button with control id ID
//   vnkdriver text TITLE ID [TIMEOUT_MS]        print the text of control ID (0: the title)
//   vnkdriver waittext TITLE ID TEXT [TIMEOUT_MS]  wait until control ID shows TEXT
//   vnkdriver settext TITLE ID TEXT             set the text of control ID
//   vnkdriver enabled TITLE ID                  print 1 when control ID is enabled, else 0
//   vnkdriver visible TITLE                     print 1 when the window is visible, else 0
//   vnkdriver items TITLE ID                    print the entries of combo box ID, one a line
//   vnkdriver size TITLE [ID]                   print the client width and height
//   vnkdriver frame TITLE [ID]                  print the outer width and height
//   vnkdriver resizeparent TITLE ID W H         resize the window that holds control ID
//   vnkdriver exstyle TITLE                     print the extended window style in hex
//   vnkdriver format TITLE ID TEXT              print "bold=B color=RRGGBB" of the first
//                                               character of TEXT in rich edit ID
//   vnkdriver runs TITLE ID                     print the text of rich edit ID as runs of one
//                                               format, one a line: FLAGS then the text (b bold,
//                                               i italic, u underline, l a bulleted paragraph,
//                                               - none; a line break shows as "\n")
//   vnkdriver run PROGRAM [ARGS...]             run PROGRAM, print "visible: TITLE" for each
//                                               of its windows that ever becomes visible,
//                                               exit with its exit code
//   vnkdriver run-line PROGRAM LINE             the same with LINE as the whole command line
//   vnkdriver manifest PROGRAM                  print PROGRAM's manifest (resource 1), as Windows
//                                               reads it from the file
//   vnkdriver close TITLE [TIMEOUT_MS]          ask the window titled TITLE to close
//   vnkdriver link FILE                         print the fields of the shell link FILE, read
//                                               back through the shell-link object
//   vnkdriver folder CSIDL                      print the path of a special folder
//
// Exit status: 0 done (for run: the program's), 1 timed out or failed, 2 bad usage.
#include <windows.h>
#include <richedit.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;

// WM_GETTEXT, which the system carries across processes; GetWindowText
// would only give another process's controls their stored captions.
std::string TextOf(HWND window) {
  static char text[1 << 20];
  text[0] = 0;
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// A visible window titled `title`, or null.
HWND FindVisibleWindow(const char* title) {
  for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, title); window;
       window = FindWindowExA(nullptr, window, nullptr, title)) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// The window titled `title`, waited for; null when none appeared in time.
// A dialog exists, and can be found, while it is still being initialised;
// it becomes visible only once its texts are in place, so a caller about to
// read or press something waits with `visibleOnly`.
HWND WaitForWindow(const char* title, DWORD timeoutMs, bool visibleOnly = false) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = visibleOnly ? FindVisibleWindow(title) : FindWindowA(nullptr, title)) return window;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(20);
  }
}

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<ControlSearch*>(search);
  if (GetDlgCtrlID(window) != wanted->id) return TRUE;
  wanted->found = window;
  return FALSE;
}

// The control `id` of `window`: a child, or else a descendant (a window that
// another window in the dialog made inside itself).
HWND FindControl(HWND window, int id) {
  if (HWND child = GetDlgItem(window, id)) return child;
  ControlSearch search = {id, nullptr};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Looks for the window anew each time: a dialog of the same title may close
// and another one open.
bool WaitForText(const char* title, int id, const std::string& text, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  std::string shown;
  for (;;) {
    HWND window = FindWindowA(nullptr, title);
    HWND control = window && id ? FindControl(window, id) : window;
    shown = control ? TextOf(control) : "";
    if (shown == text) return true;
    if (GetTickCount() - start > timeoutMs) break;
    Sleep(20);
  }
  std::fprintf(stderr, "vnkdriver: \"%s\" control %d shows \"%s\"\n", title, id, shown.c_str());
  return false;
}

bool WaitUntilGone(const char* title, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (FindWindowA(nullptr, title)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

int Usage() {
  std::fputs(
      "usage: vnkdriver wait|gone TITLE [MS] | click|text TITLE ID [MS] | waittext TITLE ID TEXT [MS] |\n"
      "       settext TITLE ID TEXT |\n"
      "       enabled|items|runs TITLE ID | visible|exstyle TITLE | size|frame TITLE [ID] | format TITLE ID TEXT |\n"
      "       resizeparent TITLE ID W H |\n"
      "       run PROGRAM [ARGS...] | run-line PROGRAM LINE | manifest PROGRAM | close TITLE [MS] | link FILE |\n"
      "       folder CSIDL\n",
      stderr);
  return 2;
}


// Memory in the window's process: the rich edit reads and writes its
// structures there, so they are copied over and back.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, size_t size) : size_(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  bool Ok() const { return address_ != nullptr; }
  char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t size) {
    return WriteProcessMemory(process_, At(offset), data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) {
    return ReadProcessMemory(process_, At(offset), data, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

int PrintFormat(HWND control, const char* text) {
  // Layout of the remote block: the search request, the text, the format.
  const size_t textOffset = sizeof(FINDTEXTEXA);
  const size_t formatOffset = textOffset + std::strlen(text) + 1 + 16;
  RemoteBlock remote(control, formatOffset + sizeof(CHARFORMATA));
  if (!remote.Ok()) return 1;
  FINDTEXTEXA find = {};
  find.chrg.cpMin = 0;
  find.chrg.cpMax = -1;
  find.lpstrText = remote.At(textOffset);
  remote.Write(0, &find, sizeof find);
  remote.Write(textOffset, text, std::strlen(text) + 1);
  LRESULT at = SendMessageA(control, EM_FINDTEXTEX, FR_DOWN, reinterpret_cast<LPARAM>(remote.At(0)));
  if (at < 0) {
    std::fprintf(stderr, "vnkdriver: \"%s\" not found\n", text);
    return 1;
  }
  SendMessageA(control, EM_SETSEL, at, at + 1);
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  remote.Write(formatOffset, &format, sizeof format);
  SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote.At(formatOffset)));
  remote.Read(formatOffset, &format, sizeof format);
  COLORREF color = (format.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : format.crTextColor;
  std::printf("bold=%d color=%02x%02x%02x\n", (format.dwEffects & CFE_BOLD) ? 1 : 0, GetRValue(color),
              GetGValue(color), GetBValue(color));
  return 0;
}

// The format flags of the character at `at`, and the character itself
// (empty past the end). Each is read from the control in its own process.
std::string CharacterAt(HWND control, RemoteBlock& remote, LRESULT at, std::string* flags) {
  const size_t formatOffset = 16;
  const size_t paragraphOffset = formatOffset + sizeof(CHARFORMATA);
  SendMessageA(control, EM_SETSEL, at, at + 1);
  char text[16] = {};
  remote.Write(0, text, sizeof text);
  SendMessageA(control, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(remote.At(0)));
  remote.Read(0, text, sizeof text - 1);
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  remote.Write(formatOffset, &format, sizeof format);
  SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote.At(formatOffset)));
  remote.Read(formatOffset, &format, sizeof format);
  PARAFORMAT paragraph = {};
  paragraph.cbSize = sizeof paragraph;
  remote.Write(paragraphOffset, &paragraph, sizeof paragraph);
  SendMessageA(control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(remote.At(paragraphOffset)));
  remote.Read(paragraphOffset, &paragraph, sizeof paragraph);
  flags->clear();
  if (format.dwEffects & CFE_BOLD) *flags += 'b';
  if (format.dwEffects & CFE_ITALIC) *flags += 'i';
  if (format.dwEffects & CFE_UNDERLINE) *flags += 'u';
  if (paragraph.wNumbering == PFN_BULLET) *flags += 'l';
  if (flags->empty()) *flags = "-";
  return text;
}

int PrintRuns(HWND control) {
  RemoteBlock remote(control, 16 + sizeof(CHARFORMATA) + sizeof(PARAFORMAT));
  if (!remote.Ok()) return 1;
  std::string runFlags, runText, flags;
  // Character by character. A line break is one position or two depending
  // on the rich edit's version, and the text length counts it as two, so
  // the walk may go past the end or meet the second half of a break: both
  // give no character.
  const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
  for (LRESULT at = 0; at < length; at++) {
    std::string character = CharacterAt(control, remote, at, &flags);
    if (character.empty()) continue;
    if (flags != runFlags && !runText.empty()) {
      std::printf("%s %s\n", runFlags.c_str(), runText.c_str());
      runText.clear();
    }
    runFlags = flags;
    for (char c : character) {
      if (c == '\n') runText += "\\n";
      else if (c != '\r') runText += c;
    }
  }
  if (!runText.empty()) std::printf("%s %s\n", runFlags.c_str(), runText.c_str());
  SendMessageA(control, EM_SETSEL, 0, 0);
  return 0;
}

int PrintItems(HWND combo) {
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; i++) {
    // Asked in UTF-16: an ANSI request comes back converted only in part
    // across processes under Wine.
    wchar_t item[4096] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof item / sizeof item[0])) {
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    }
    char narrow[4096 * 3] = {};
    WideCharToMultiByte(CP_ACP, 0, item, -1, narrow, sizeof narrow, nullptr, nullptr);
    std::printf("%s\n", narrow);
  }
  return 0;
}

struct WatchedProcess {
  DWORD processId;
  std::set<std::string> seen;  // titles of its top-level windows seen visible
};

BOOL CALLBACK NoteVisibleWindow(HWND window, LPARAM parameter) {
  auto* watched = reinterpret_cast<WatchedProcess*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == watched->processId && IsWindowVisible(window)) {
    std::string title = TextOf(window);
    if (watched->seen.insert(title).second) std::printf("visible: %s\n", title.c_str());
  }
  return TRUE;
}

// Runs `program` with `commandLine` and looks at its top-level windows every
// millisecond until it ends.
int RunWatching(const char* program, std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "vnkdriver: cannot run %s\n", commandLine.c_str());
    return 1;
  }
  WatchedProcess watched{process.dwProcessId, {}};
  do {
    EnumWindows(NoteVisibleWindow, reinterpret_cast<LPARAM>(&watched));
  } while (WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::fflush(stdout);
  return static_cast<int>(exitCode);
}

// The manifest resource of another program, found through the resource
// directory of its file as the loader finds it.
int PrintManifest(const char* program) {
  HMODULE module = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::fprintf(stderr, "vnkdriver: cannot load %s\n", program);
    return 1;
  }
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (text) std::fwrite(text, 1, SizeofResource(module, resource), stdout);
  FreeLibrary(module);
  if (!text) std::fprintf(stderr, "vnkdriver: %s has no manifest\n", program);
  return text ? 0 : 1;
}

// One line per field: target, arguments, description, icon (file and
// index), working folder.
int PrintLink(const char* file) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  IShellLinkA* link = nullptr;
  IPersistFile* persist = nullptr;
  WCHAR wideFile[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, file, -1, wideFile, MAX_PATH);
  int result = 1;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(wideFile, STGM_READ))) {
    char text[MAX_PATH * 4];
    int index = 0;
    text[0] = 0;
    link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
    std::printf("target=%s\n", text);
    text[0] = 0;
    link->GetArguments(text, sizeof text);
    std::printf("arguments=%s\n", text);
    text[0] = 0;
    link->GetDescription(text, sizeof text);
    std::printf("description=%s\n", text);
    text[0] = 0;
    link->GetIconLocation(text, sizeof text, &index);
    std::printf("icon=%s,%d\n", text, index);
    text[0] = 0;
    link->GetWorkingDirectory(text, sizeof text);
    std::printf("folder=%s\n", text);
    result = 0;
  } else {
    std::fprintf(stderr, "vnkdriver: cannot read the shell link %s\n", file);
  }
  if (persist) persist->Release();
  if (link) link->Release();
  CoUninitialize();
  return result;
}

int PrintSpecialFolder(int folderId) {
  char path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, path, folderId, FALSE)) return 1;
  std::printf("%s\n", path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "link") return PrintLink(argv[2]);
  if (command == "folder") return PrintSpecialFolder(std::atoi(argv[2]));
  if (command == "run") {
    std::string commandLine;
    for (int i = 2; i < argc; i++) commandLine += (i > 2 ? " " : "") + std::string(argv[i]);
    return RunWatching(nullptr, commandLine);
  }
  if (command == "run-line" && argc == 4) return RunWatching(argv[2], argv[3]);
  if (command == "manifest") return PrintManifest(argv[2]);
  const char* title = argv[2];
  const bool takesId = command != "wait" && command != "gone" && command != "exstyle" && command != "size" &&
                       command != "frame" && command != "visible" && command != "close";
  if (takesId && argc < 4) return Usage();
  const bool timed = command == "wait" || command == "gone" || command == "click" || command == "text" ||
                     command == "waittext" || command == "close";
  const int timeoutArg = command == "waittext" ? 5 : takesId ? 4 : 3;
  DWORD timeoutMs = timed && argc > timeoutArg ? std::strtoul(argv[timeoutArg], nullptr, 10) : kDefaultTimeoutMs;

  if (command == "gone") return WaitUntilGone(title, timeoutMs) ? 0 : 1;
  if (command == "waittext" && argc > 4) return WaitForText(title, std::atoi(argv[3]), argv[4], timeoutMs) ? 0 : 1;
  HWND window = WaitForWindow(title, timeoutMs, command == "wait");
  if (!window) {
    std::fprintf(stderr, "vnkdriver: no window titled \"%s\"\n", title);
    return 1;
  }
  if (command == "wait") return 0;
  if (command == "close") return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == "visible") {
    std::printf("%d\n", IsWindowVisible(window) ? 1 : 0);
    return 0;
  }
  if (command == "exstyle") {
    std::printf("%08lx\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
    return 0;
  }

  const int id = argc > 3 ? std::atoi(argv[3]) : 0;
  HWND control = id ? FindControl(window, id) : window;
  if (!control) {
    std::fprintf(stderr, "vnkdriver: \"%s\" has no control %d\n", title, id);
    return 1;
  }
  if (command == "click") {
    // Posted, not sent: the dialog may end while handling it.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return 0;
  }
  if (command == "text") {
    std::printf("%s\n", TextOf(control).c_str());
    return 0;
  }
  if (command == "settext" && argc > 4) return SetWindowTextA(control, argv[4]) ? 0 : 1;
  if (command == "enabled") {
    std::printf("%d\n", IsWindowEnabled(control) ? 1 : 0);
    return 0;
  }
  if (command == "items") return PrintItems(control);
  if (command == "size") {
    RECT client;
    GetClientRect(control, &client);
    std::printf("%ld %ld\n", client.right, client.bottom);
    return 0;
  }
  if (command == "frame") {
    RECT outer;
    GetWindowRect(control, &outer);
    std::printf("%ld %ld\n", outer.right - outer.left, outer.bottom - outer.top);
    return 0;
  }
  if (command == "resizeparent" && argc > 5) {
    return SetWindowPos(GetParent(control), nullptr, 0, 0, std::atoi(argv[4]), std::atoi(argv[5]),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (command == "format" && argc > 4) return PrintFormat(control, argv[4]);
  if (command == "runs") return PrintRuns(control);
  return Usage();
}
