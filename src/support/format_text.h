// Message formatting with the placeholders of the module's texts ("%s", "%d",
// "%u", "%x", "%c", "%%", with an optional "-", "0", width and "l"/"h").
//
// Message texts can be replaced by a block stored in the executable, so a
// format string is outside input. The arguments therefore travel as a typed,
// counted list: a placeholder without an argument yields nothing, and each
// argument is shown in its own kind (a string stays a string whatever the
// placeholder says). No placeholder can read memory the caller did not pass.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"

namespace vnk {

// A name as the engine holds it, folders separated by "\" (an archived
// name, or a file name made from one), shown as this system writes names:
// with "/" on POSIX, as it stands on Windows. Every log line passes such a
// name wrapped so, and the formatter converts it: the per-file lines and
// the errors about an entry name it alike.
struct ArchivedName {
  const char* name;
};

struct FormatArg {
  enum class Kind { None, Text, ArchivedName, WideText, Signed, Unsigned };
  Kind kind = Kind::None;
  union {
    const char* text;
    const WideChar* wideText;
    int64_t signedValue;
    uint64_t unsignedValue;
  };

  FormatArg() : signedValue(0) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value ? value : "") {}
  FormatArg(char* value) : FormatArg(static_cast<const char*>(value)) {}
  FormatArg(ArchivedName value) : kind(Kind::ArchivedName), text(value.name ? value.name : "") {}
  FormatArg(const WideChar* value) : kind(Kind::WideText), wideText(value) {}
  FormatArg(int value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(long value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(long long value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(unsigned value) : kind(Kind::Unsigned), unsignedValue(value) {}
  FormatArg(unsigned long value) : kind(Kind::Unsigned), unsignedValue(value) {}
  FormatArg(unsigned long long value) : kind(Kind::Unsigned), unsignedValue(value) {}
};

// Formats into `out` of `size` bytes (cut to fit, always terminated). Returns
// the number of bytes written without the terminator.
size_t FormatTextArgs(char* out, size_t size, const char* format, const FormatArg* args, size_t count);

template <typename... Args>
size_t FormatText(char* out, size_t size, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  return FormatTextArgs(out, size, format, list, sizeof...(Args));
}

}  // namespace vnk
