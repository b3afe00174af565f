// A growable array of plain values (bytes, UTF-16 units, 32-bit integers).
//
// Growth rule: growing to n elements beyond the capacity sets the capacity to
// the larger of n and capacity + capacity / 4 + 32, so appending one element
// at a time costs amortised constant time without doubling large buffers.
// A failed allocation is terminating (ReportMemoryError). Shrinking only
// changes the count; Clear frees the data.
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/error_reporter.h"
#include "support/memory.h"

namespace vnk {

template <typename T>
class GrowBuffer {
  static_assert(std::is_trivially_copyable<T>::value, "GrowBuffer holds plain values");

 public:
  GrowBuffer() = default;
  explicit GrowBuffer(size_t count) { SetSize(count); }
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;
  ~GrowBuffer() { Clear(); }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Size() const { return count_; }
  size_t Capacity() const { return capacity_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }

  void SetSize(size_t count) {
    if (count > capacity_) Reserve(count);
    count_ = count;
  }

  void Append(const T* items, size_t count) {
    size_t start = count_;
    SetSize(count_ + count);
    if (count) std::memcpy(data_ + start, items, count * sizeof(T));
  }

  void Push(const T& item) { Append(&item, 1); }

  void Clear() {
    FreeMemory(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  void Reserve(size_t count) {
    size_t grown = capacity_ + capacity_ / 4 + 32;
    size_t capacity = count > grown ? count : grown;
    if (capacity > static_cast<size_t>(-1) / sizeof(T)) ReportMemoryError();
    data_ = static_cast<T*>(ReallocateOrDie(data_, capacity * sizeof(T)));
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vnk
