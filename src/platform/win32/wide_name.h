// Win32 backend helpers: the dual-name rule and the UTF-16 name type.
#pragma once
#include <windows.h>

#include "platform/platform.h"

namespace vnk::platform::win32 {

inline LPCWSTR AsWide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }
inline LPWSTR AsWide(char16_t* text) { return reinterpret_cast<LPWSTR>(text); }

// The wide call is used on the NT family when a non-empty wide name is given.
inline bool UseWide(const char16_t* wideName) { return wideName && wideName[0] && IsNtPlatform(); }

}  // namespace vnk::platform::win32
