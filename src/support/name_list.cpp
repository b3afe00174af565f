#include "support/name_list.h"

#include <cstring>

namespace vnk {

void NameList::Add(const char* name, const WideChar* wideName) {
  names_.Append(name, std::strlen(name) + 1);
  static const WideChar kEmpty[1] = {0};
  if (!wideName) wideName = kEmpty;
  wideNames_.Append(wideName, WideLength(wideName) + 1);
  count_++;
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

void NameList::Rewind() { readName_ = readWide_ = 0; }

void NameList::Clear() {
  names_.Clear();
  wideNames_.Clear();
  count_ = 0;
  Rewind();
}

}  // namespace vnk
