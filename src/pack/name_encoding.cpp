#include "pack/name_encoding.h"

#include <array>

namespace vnk::pack {

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A run holds 2 to 129 units: its length byte stores the count less 2 in 7 bits.
constexpr size_t kMaxRun = 129;

char OemByte(char16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  for (size_t i = 0; i < kCp437High.size(); i++) {
    if (kCp437High[i] == unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool IsAscii(const std::u16string& wide) {
  for (char16_t unit : wide) {
    if (unit >= 0x80) return false;
  }
  return true;
}

uint8_t MostFrequentHighByte(const std::u16string& wide) {
  std::array<size_t, 256> counts{};
  for (char16_t unit : wide) {
    if (unit > 0xFF) counts[unit >> 8]++;
  }
  size_t best = 0;
  for (size_t high = 1; high < counts.size(); high++) {
    if (counts[high] > counts[best]) best = high;
  }
  return static_cast<uint8_t>(best);
}

uint8_t OemAt(const std::string& oem, size_t j) { return static_cast<uint8_t>(oem[j]); }

// Units from j on that equal the OEM byte at their position.
size_t CopyRunLength(const std::string& oem, const std::u16string& wide, size_t j) {
  size_t n = 0;
  while (n < kMaxRun && j + n < wide.size() && j + n < oem.size() && wide[j + n] == OemAt(oem, j + n)) n++;
  return n;
}

// Units from j on that are high * 256 + (OEM byte + shift) mod 256 for one shift.
size_t ShiftedRunLength(const std::string& oem, const std::u16string& wide, size_t j, uint8_t high,
                        uint8_t& shift) {
  if (j >= oem.size()) return 0;
  shift = static_cast<uint8_t>(wide[j] - OemAt(oem, j));
  size_t n = 0;
  while (n < kMaxRun && j + n < wide.size() && j + n < oem.size() &&
         wide[j + n] == (high << 8 | static_cast<uint8_t>(OemAt(oem, j + n) + shift))) {
    n++;
  }
  return n;
}

// Writes the flag bytes: each new group of four modes opens a flag byte ahead
// of the data bytes that the modes describe.
class ModeWriter {
 public:
  explicit ModeWriter(Bytes& out) : out_(out) {}
  void Put(uint8_t mode) {
    if (pairsLeft_ == 0) {
      flagIndex_ = out_.size();
      out_.push_back(0);
      pairsLeft_ = 4;
    }
    pairsLeft_--;
    out_[flagIndex_] |= static_cast<uint8_t>(mode << (pairsLeft_ * 2));
  }

 private:
  Bytes& out_;
  size_t flagIndex_ = 0;
  int pairsLeft_ = 0;
};

// Appends the code point `c` to `wide` as one unit or a surrogate pair.
void PutCodePoint(std::u16string& wide, uint32_t c) {
  if (c < 0x10000) {
    wide.push_back(static_cast<char16_t>(c));
  } else {
    wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    wide.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// 0 for a byte that cannot start a sequence.
size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool Utf8ToUtf16(const std::string& text, std::u16string& wide) {
  // The smallest code point that needs a sequence of 1 to 4 bytes.
  static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  wide.clear();
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length = Utf8SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return false;
    uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; k++) {
      uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    if (c < kMinimum[length - 1] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    PutCodePoint(wide, c);
    i += length;
  }
  return true;
}

std::string Utf16ToUtf8(const std::u16string& wide) {
  std::string text;
  for (size_t i = 0; i < wide.size(); i++) {
    uint32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | c >> 6));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | c >> 12));
      text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | c >> 18));
      text.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

std::string OemFromUtf16(const std::u16string& wide) {
  std::string oem;
  for (char16_t unit : wide) oem.push_back(OemByte(unit));
  return oem;
}

Bytes EncodeUnicodeName(const std::string& oem, const std::u16string& wide) {
  uint8_t high = MostFrequentHighByte(wide);
  Bytes out = {high};
  ModeWriter modes(out);
  for (size_t j = 0; j < wide.size();) {
    uint8_t shift = 0;
    size_t run = CopyRunLength(oem, wide, j);
    if (run >= 2) {
      modes.Put(3);
      out.push_back(static_cast<uint8_t>(run - 2));
      j += run;
      continue;
    }
    // A shifted run costs two bytes; it pays from three units on.
    run = ShiftedRunLength(oem, wide, j, high, shift);
    if (run >= 3) {
      modes.Put(3);
      out.push_back(static_cast<uint8_t>(0x80 | (run - 2)));
      out.push_back(shift);
      j += run;
      continue;
    }
    char16_t unit = wide[j++];
    if (unit <= 0xFF) {
      modes.Put(0);
      out.push_back(static_cast<uint8_t>(unit));
    } else if (unit >> 8 == high) {
      modes.Put(1);
      out.push_back(static_cast<uint8_t>(unit));
    } else {
      modes.Put(2);
      out.push_back(static_cast<uint8_t>(unit));
      out.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  return out;
}

NameField EncodeName(const std::u16string& wide, NameForm form) {
  NameField field;
  std::string oem = OemFromUtf16(wide);
  if (form == NameForm::Oem || IsAscii(wide)) {
    field.bytes.assign(oem.begin(), oem.end());
    return field;
  }
  field.unicodeFlag = true;
  if (form == NameForm::Utf8) {
    std::string utf8 = Utf16ToUtf8(wide);
    field.bytes.assign(utf8.begin(), utf8.end());
    return field;
  }
  field.bytes.assign(oem.begin(), oem.end());
  field.bytes.push_back(0);
  PutBytes(field.bytes, EncodeUnicodeName(oem, wide));
  return field;
}

}  // namespace vnk::pack
