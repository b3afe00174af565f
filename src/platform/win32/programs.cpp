// Win32 backend: the programs an installer script starts, through the shell,
// so that documents open with their program and ".inf" files can be
// installed; and the wait for them.
#include <windows.h>
#include <shellapi.h>

#include "platform/platform.h"

namespace vnk::platform {

namespace {

// The program gets this long to show its first window before the wait loop
// starts.
constexpr DWORD kInputIdleWaitMs = 2000;
// One unhandled message is taken from the queue per step: often enough that
// the system does not report the hidden dialog as hanging.
constexpr DWORD kWaitStepMs = 100;

}  // namespace

bool StartProgram(const ProgramRequest& request, ProcessId* process) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT |
               (request.systemMessages ? 0 : SEE_MASK_FLAG_NO_UI);
  info.lpVerb = request.verb;
  info.lpFile = request.program;
  info.lpParameters = request.parameters && request.parameters[0] ? request.parameters : nullptr;
  info.nShow = SW_SHOWNORMAL;
  const bool started = ShellExecuteExA(&info) != FALSE;
  *process = started ? reinterpret_cast<ProcessId>(info.hProcess) : kNoProcess;
  return started;
}

int WaitForProgram(ProcessId process, void* window) {
  HWND dialog = static_cast<HWND>(window);
  const bool hidden = dialog && IsWindowVisible(dialog);
  if (hidden) ShowWindow(dialog, SW_HIDE);
  HANDLE handle = reinterpret_cast<HANDLE>(process);
  int code = -1;
  if (handle) {
    WaitForInputIdle(handle, kInputIdleWaitMs);
    while (WaitForSingleObject(handle, kWaitStepMs) == WAIT_TIMEOUT) {
      MSG message;
      PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    }
    DWORD exitCode = 0;
    if (GetExitCodeProcess(handle, &exitCode) && exitCode != STILL_ACTIVE) code = static_cast<int>(exitCode);
  }
  if (hidden) ShowWindow(dialog, SW_SHOWNORMAL);
  return code;
}

void ReleaseProgram(ProcessId process) {
  if (process != kNoProcess) CloseHandle(reinterpret_cast<HANDLE>(process));
}

void Pause(uint32_t milliseconds) { Sleep(milliseconds); }

bool MarkExecutable(const char*) { return true; }

}  // namespace vnk::platform
