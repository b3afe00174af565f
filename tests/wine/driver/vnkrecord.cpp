// vnkrecord: a program for the module's scenarios to start. It appends to
// the file named by the environment variable VNK_RECORD how it was started:
// its name, its current folder, its arguments, what that folder held when it
// ended, and when that was (seconds since 1970, as the test's file times
// are). VNK_SLEEP_MS makes it take that much longer before it looks.
//
//   run NAME / cwd FOLDER / arg [ARGUMENT]... / seen NAME... / end SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string CurrentFolder() {
  char folder[MAX_PATH * 2] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

// The entries of the current folder, sorted as FindFirstFile gives them.
std::string FolderEntries() {
  std::string entries;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") entries += name + " ";
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return entries;
}

// Now, in seconds since 1970 with 100-ns digits.
std::string UnixTimeNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  ticks -= 116444736000000000ULL;
  char text[64];
  std::snprintf(text, sizeof text, "%llu.%07llu", ticks / 10000000ULL, ticks % 10000000ULL);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* recordName = std::getenv("VNK_RECORD");
  if (!recordName) return 2;
  std::string record = "run " + std::string(argv[0]).substr(std::string(argv[0]).find_last_of("\\/") + 1) + "\n";
  record += "cwd " + CurrentFolder() + "\n";
  for (int i = 1; i < argc; i++) record += "arg [" + std::string(argv[i]) + "]\n";
  if (const char* sleep = std::getenv("VNK_SLEEP_MS")) Sleep(static_cast<DWORD>(std::atoi(sleep)));
  record += "seen " + FolderEntries() + "\n";
  record += "end " + UnixTimeNow() + "\n";
  FILE* file = std::fopen(recordName, "ab");
  if (!file) return 1;
  std::fputs(record.c_str(), file);
  std::fclose(file);
  return 0;
}
