// A growable array of plain values (bytes, UTF-16 units, 32-bit integers).
//
// Growth rule: growing to n elements beyond the capacity sets the capacity to
// the larger of n and capacity + capacity / 4 + 32, so appending one element
// at a time costs amortised constant time without doubling large buffers.
// Growing can fail for want of memory: then the buffer stays as it was and
// the call returns false, which its caller must not ignore. Shrinking only
// changes the count and never fails; Clear frees the data.
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/memory.h"

namespace vnk {

template <typename T>
class GrowBuffer {
  static_assert(std::is_trivially_copyable<T>::value, "GrowBuffer holds plain values");

 public:
  GrowBuffer() = default;
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;
  ~GrowBuffer() { Clear(); }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Size() const { return count_; }
  size_t Capacity() const { return capacity_; }
  T& operator[](size_t index) { return data_[index]; }
  const T& operator[](size_t index) const { return data_[index]; }

  [[nodiscard]] bool SetSize(size_t count) {
    if (count > capacity_ && !Reserve(count)) return false;
    count_ = count;
    return true;
  }

  // A smaller count: never fails.
  void Shrink(size_t count) {
    if (count < count_) count_ = count;
  }

  [[nodiscard]] bool Append(const T* items, size_t count) {
    // No buffer holds more than the largest size in bytes over sizeof(T).
    const size_t start = count_;
    if (count > static_cast<size_t>(-1) / sizeof(T) - start || !SetSize(start + count)) return false;
    if (count) std::memcpy(data_ + start, items, count * sizeof(T));
    return true;
  }

  [[nodiscard]] bool Push(const T& item) { return Append(&item, 1); }

  void Clear() {
    FreeMemory(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  bool Reserve(size_t count) {
    const size_t grown = capacity_ + capacity_ / 4 + 32;
    const size_t capacity = count > grown ? count : grown;
    if (capacity > static_cast<size_t>(-1) / sizeof(T)) return false;
    T* moved = static_cast<T*>(ReallocateMemory(data_, capacity * sizeof(T)));
    if (!moved) return false;
    data_ = moved;
    capacity_ = capacity;
    return true;
  }

  T* data_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vnk
