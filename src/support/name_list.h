// An ordered list of narrow names, each with an optional wide form, read one
// after another from a position that can be rewound. Holds the file masks and
// archive names of an extraction run.
#pragma once
#include <cstddef>

#include "base/strings.h"
#include "support/grow_buffer.h"

namespace vnk {

class NameList {
 public:
  // `wideName` may be null or empty: the entry then has no wide form. False
  // when the memory for it is not there (the list is then as it was).
  [[nodiscard]] bool Add(const char* name, const WideChar* wideName = nullptr);

  // Copies the entry at the read position (cut to the buffers' sizes) and
  // moves past it. `wideName` may be null; it receives the empty text when
  // the entry has no wide form. False when the list is exhausted.
  bool Next(char* name, size_t nameSize, WideChar* wideName = nullptr, size_t wideSize = 0);

  // Drops the entry added last.
  void RemoveLast();

  void Rewind();
  size_t Count() const { return count_; }
  void Clear();

 private:
  // All names back to back, each NUL-terminated; likewise the wide forms.
  GrowBuffer<char> names_;
  GrowBuffer<WideChar> wideNames_;
  size_t count_ = 0;
  size_t readName_ = 0;
  size_t readWide_ = 0;
};

}  // namespace vnk
