#include "pack/name_encoding.h"

#include <array>

#include "base/unicode_text.h"

namespace vnk::pack {

namespace {

// A run holds 2 to 129 units: its length byte stores the count less 2 in 7 bits.
constexpr size_t kMaxRun = 129;

char OemByte(char16_t unit) {
  const uint8_t oem = UnicodeToCp437(unit);
  return oem != 0 || unit == 0 ? static_cast<char>(oem) : '?';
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

}  // namespace

bool Utf8ToUtf16(const std::string& text, std::u16string& wide) {
  wide.clear();
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint32_t c = DecodeUtf8(text.c_str() + i, &length);
    if (IsUndecodedByte(c)) return false;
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
    char bytes[4];
    text.append(bytes, EncodeUtf8(c, bytes, sizeof bytes));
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
