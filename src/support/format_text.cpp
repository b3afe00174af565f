/*
 * Expands a message format into a bounded buffer from a typed, counted argument list.
 * FormatTextArgs walks the format, copies plain characters and "%%", and hands each placeholder to
 * ParsePlaceholder. A recognized placeholder takes the next argument, which PutArgument renders by
 * the argument's own kind rather than by the placeholder's letter. Numbers go through NumberDigits
 * and PutNumber, text through PutText, and both end in PutField, which applies width, alignment
 * and zero padding. Every character passes through Output, which drops whatever would leave no
 * room for the terminator.
 */
#include "support/format_text.h"

#include "support/path_names.h"

namespace vnk {

namespace {

// Appends to a bounded output, silently dropping what does not fit.
struct Output {
  char* out;
  size_t size;
  size_t used = 0;

  void Put(char c) {
    // Keeps the last byte for the terminator that FormatTextArgs writes: with size 4, at most
    // three characters are stored and used stops at 3.
    if (used + 1 < size) out[used++] = c;
  }
  void PutRepeated(char c, int count) {
    while (count-- > 0) Put(c);
  }
};

struct Placeholder {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;
  char type = 0;
};

// Reads "[-][0][width][.precision][l|h]type" after a "%"; returns the position
// after the type character, or nullptr when the text ends first.
const char* ParsePlaceholder(const char* p, Placeholder* placeholder) {
  // Flags may repeat and mix in any order; a "0" here is only a flag, so "%05d" sets zeroPad and
  // then reads width 5.
  for (; *p == '-' || *p == '0'; p++) {
    if (*p == '-') placeholder->leftAlign = true; else placeholder->zeroPad = true;
  }
  // Widths and precisions come from replacement texts: each stops growing at
  // 1,024, so no count of digits makes them overflow.
  for (; *p >= '0' && *p <= '9'; p++) {
    if (placeholder->width < 1024) placeholder->width = placeholder->width * 10 + (*p - '0');
  }
  // The loop can overshoot by one step, for example 1023 followed by a 9 gives 10239, which this
  // cuts back to 1024.
  if (placeholder->width > 1024) placeholder->width = 1024;
  if (*p == '.') {
    placeholder->precision = 0;
    for (p++; *p >= '0' && *p <= '9'; p++) {
      if (placeholder->precision < 1024) placeholder->precision = placeholder->precision * 10 + (*p - '0');
    }
  }
  while (*p == 'l' || *p == 'h') p++;
  if (!*p) return nullptr;
  placeholder->type = *p;
  return p + 1;
}

size_t NumberDigits(uint64_t value, unsigned base, bool upper, char* digits) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  size_t count = 0;
  do {
    digits[count++] = set[value % base];
    value /= base;
  } while (value);
  // Digits come least significant first: 26 in base 10 yields "62", so callers print them
  // backwards.
  return count;  // reversed
}

void PutField(Output* o, const Placeholder& placeholder, const char* prefix, const char* body, size_t length, bool reversed) {
  size_t prefixLength = prefix ? 1 : 0;
  // A negative pad, from a body wider than the width, writes nothing because PutRepeated stops at
  // once.
  int pad = placeholder.width - static_cast<int>(length + prefixLength);
  if (!placeholder.leftAlign && !placeholder.zeroPad) o->PutRepeated(' ', pad);
  if (prefix) o->Put(*prefix);
  // Zeros go after the sign: width 5 and -42 gives "-0042"; without the 0 flag it gives "  -42",
  // and with "-" it gives "-42  ".
  if (!placeholder.leftAlign && placeholder.zeroPad) o->PutRepeated('0', pad);
  for (size_t i = 0; i < length; i++) o->Put(reversed ? body[length - 1 - i] : body[i]);
  if (placeholder.leftAlign) o->PutRepeated(' ', pad);
}

void PutNumber(Output* o, const Placeholder& placeholder, const FormatArg& arg) {
  uint64_t magnitude = arg.unsignedValue;
  bool negative = false;
  if (arg.kind == FormatArg::Kind::Signed && arg.signedValue < 0) {
    negative = true;
    // Negating in unsigned arithmetic also covers the most negative value, whose magnitude 2^63
    // has no signed form.
    magnitude = 0 - static_cast<uint64_t>(arg.signedValue);
  }
  unsigned base = (placeholder.type == 'x' || placeholder.type == 'X') ? 16 : 10;
  char digits[24];
  size_t count = NumberDigits(magnitude, base, placeholder.type == 'X', digits);
  PutField(o, placeholder, negative ? "-" : nullptr, digits, count, true);
}

void PutText(Output* o, const Placeholder& placeholder, const char* text) {
  size_t length = 0;
  while (text[length] && (placeholder.precision < 0 || length < static_cast<size_t>(placeholder.precision))) length++;
  PutField(o, placeholder, nullptr, text, length, false);
}

// Wide text in a narrow message: characters outside ASCII become "?". Callers
// that want exact names pass them already converted.
void PutWideText(Output* o, const Placeholder& placeholder, const WideChar* text) {
  char narrow[kNameBufferSize];
  size_t length = 0;
  // Stops one short of the buffer to keep room for the terminator, so longer names are cut at
  // kNameBufferSize - 1 characters; a null pointer gives the empty text.
  for (; text && text[length] && length + 1 < sizeof narrow; length++) {
    narrow[length] = text[length] < 0x80 ? static_cast<char>(text[length]) : '?';
  }
  narrow[length] = 0;
  PutText(o, placeholder, narrow);
}

void PutArgument(Output* o, const Placeholder& placeholder, const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::None:
      return;
    case FormatArg::Kind::Text:
      return PutText(o, placeholder, arg.text);
    case FormatArg::Kind::ArchivedName: {
      char shown[kNameBufferSize];
      ShownArchivedName(arg.text, shown);
      return PutText(o, placeholder, shown);
    }
    case FormatArg::Kind::WideText:
      return PutWideText(o, placeholder, arg.wideText);
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
      if (placeholder.type == 'c') {
        // With "%c" a number shows as the character of its low byte; a zero byte ends the text at
        // once, so nothing is shown.
        char c[2] = {static_cast<char>(arg.unsignedValue), 0};
        return PutText(o, placeholder, c);
      }
      return PutNumber(o, placeholder, arg);
  }
}

}  // namespace

size_t FormatTextArgs(char* out, size_t size, const char* format, const FormatArg* args, size_t count) {
  // With no room even for a terminator, out is never touched.
  if (!size) return 0;
  Output o{out, size};
  size_t next = 0;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      o.Put(*p++);
      continue;
    }
    if (p[1] == '%') {
      o.Put('%');
      p += 2;
      continue;
    }
    Placeholder placeholder;
    const char* after = ParsePlaceholder(p + 1, &placeholder);
    // A format that ends inside a placeholder stops formatting there.
    if (!after) break;
    const char type = placeholder.type;
    const bool known = type == 's' || type == 'S' || type == 'd' || type == 'i' || type == 'u' ||
                       type == 'x' || type == 'X' || type == 'c';
    if (!known) {
      // Not a placeholder the module's texts use: shown as it stands.
      while (p < after) o.Put(*p++);
      continue;
    }
    // Only a known placeholder takes an argument, in order; once the list runs out, placeholders
    // produce nothing.
    if (next < count) PutArgument(&o, placeholder, args[next++]);
    p = after;
  }
  // Put keeps used below size, so the terminator always lands inside the buffer.
  out[o.used] = 0;
  return o.used;
}

}  // namespace vnk
