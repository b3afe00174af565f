/*
 * Stores the names back to back in two parallel buffers, narrow and wide, so the nth narrow text
 * always pairs with the nth wide one. Next walks both with separate read offsets, and RemoveLast
 * trims the final text from each.
 */
#include "support/name_list.h"

#include <cstring>

namespace vnk {

bool NameList::Add(const char* name, const WideChar* wideName) {
  const size_t namesBefore = names_.Size();
  if (!names_.Append(name, std::strlen(name) + 1)) return false;
  // A missing wide form is stored as an empty text, so both buffers keep one entry per name.
  static const WideChar kEmpty[1] = {0};
  if (!wideName) wideName = kEmpty;
  if (!wideNames_.Append(wideName, WideLength(wideName) + 1)) {
    // Undoes the narrow append, keeping both buffers at the same entry count.
    names_.Shrink(namesBefore);
    return false;
  }
  count_++;
  return true;
}

bool NameList::Next(char* name, size_t nameSize, WideChar* wideName, size_t wideSize) {
  if (readName_ >= names_.Size()) return false;
  const char* storedName = names_.Data() + readName_;
  const WideChar* storedWide = wideNames_.Data() + readWide_;
  CopyString(name, storedName, nameSize);
  if (wideName && wideSize) CopyString(wideName, storedWide, wideSize);
  readName_ += std::strlen(storedName) + 1;
  readWide_ += WideLength(storedWide) + 1;
  return true;
}

namespace {

// The start of the last of the NUL-terminated texts in `data` (`size` units,
// the last one a terminator).
template <typename Unit>
size_t LastTextStart(const Unit* data, size_t size) {
  // With "ab\0c\0" (size 5), start begins at 4, moves to 3 at "c" and stops there because data[2]
  // is a terminator.
  size_t start = size - 1;
  while (start > 0 && data[start - 1] != 0) start--;
  return start;
}

}  // namespace

void NameList::RemoveLast() {
  if (count_ == 0) return;
  names_.Shrink(LastTextStart(names_.Data(), names_.Size()));
  wideNames_.Shrink(LastTextStart(wideNames_.Data(), wideNames_.Size()));
  count_--;
}

void NameList::Rewind() { readName_ = readWide_ = 0; }

void NameList::Clear() {
  names_.Clear();
  wideNames_.Clear();
  count_ = 0;
  Rewind();
}

}  // namespace vnk
