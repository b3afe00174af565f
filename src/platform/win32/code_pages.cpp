// Win32 backend: the ANSI (CP_ACP) and OEM (CP_OEMCP) code pages.
#include <windows.h>

#include <cstring>

// windows.h names OemToCharA and CharToOemA this way too.
#undef OemToAnsi
#undef AnsiToOem

#include "platform/platform.h"
#include "platform/win32/wide_name.h"

namespace vnk::platform {

using win32::AsWide;

void DescribeAnsiCodePage(uint8_t charLength[256], bool* multiByte, bool* utf8) {
  CPINFO info = {};
  *multiByte = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
  *utf8 = GetACP() == CP_UTF8;
  for (int b = 0; b < 256; b++) {
    if (*utf8) {
      charLength[b] = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
    } else {
      charLength[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) ? 2 : 1;
    }
  }
}

bool AnsiToWide(const char* source, char16_t* destination, size_t capacity) {
  if (!capacity) return false;
  int result = MultiByteToWideChar(CP_ACP, 0, source, -1, AsWide(destination), static_cast<int>(capacity));
  if (result == 0) destination[0] = 0;
  return result != 0;
}

bool WideToAnsi(const char16_t* source, char* destination, size_t capacity) {
  if (!capacity) return false;
  // No best fit: a character without its own form becomes "?" instead of a
  // look-alike (a full-width solidus must not become "/").
  DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int result = WideCharToMultiByte(CP_ACP, flags, AsWide(source), -1, destination, static_cast<int>(capacity),
                                   nullptr, nullptr);
  if (result == 0) destination[0] = 0;
  return result != 0;
}

void OemToAnsi(const char* source, char* destination, size_t size) {
  if (!size) return;
  size_t length = std::strlen(source);
  if (length >= size) length = size - 1;
  OemToCharBuffA(source, destination, static_cast<DWORD>(length));
  destination[length] = 0;
}

void AnsiToOem(const char* source, char* destination, size_t size) {
  if (!size) return;
  size_t length = std::strlen(source);
  if (length >= size) length = size - 1;
  CharToOemBuffA(source, destination, static_cast<DWORD>(length));
  destination[length] = 0;
}

uint8_t OemUpper(uint8_t oemByte) {
  char oem = static_cast<char>(oemByte);
  char ansi;
  OemToCharBuffA(&oem, &ansi, 1);
  CharUpperBuffA(&ansi, 1);
  CharToOemBuffA(&ansi, &oem, 1);
  return static_cast<uint8_t>(oem);
}

uint32_t UpperCaseChar(uint32_t character) {
  if (character > 0xFF) return character;  // a double-byte character stays as it is
  char c = static_cast<char>(character);
  CharUpperBuffA(&c, 1);
  return static_cast<uint8_t>(c);
}

}  // namespace vnk::platform
