// POSIX backend: memory, the program's own path, environment, ticks, errors,
// built-in texts and process exit.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "base/strings.h"
#include "base/unicode_text.h"
#include "platform/platform.h"

namespace vnk::platform {

void* HeapAllocate(size_t size) { return std::malloc(size ? size : 1); }
void* HeapReallocate(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
void HeapRelease(void* block) { std::free(block); }

namespace {
constexpr size_t kHugePageSize = size_t{2} << 20;
}

// The mapping is made one huge page larger and trimmed to an aligned start,
// so that the kernel can back all of it with huge pages.
void* LargeBlockAllocate(size_t size) {
  const size_t padded = size + kHugePageSize;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  // munmap takes whole pages: the tail starts at the page after the block's
  // last byte (a size that is no multiple of the page, as a PPM heap's,
  // would otherwise make it fail and leave up to 2 MiB mapped for good).
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t blockEnd = (aligned + size + page - 1) & ~(page - 1);
  const uintptr_t mappedEnd = (start + padded + page - 1) & ~(page - 1);
  if (mappedEnd > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), mappedEnd - blockEnd);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages the block works all the same
#endif
  return block;
}

void LargeBlockRelease(void* block, size_t size) {
  if (block) munmap(block, size);
}

bool GetModulePath(char* path, size_t size) {
  ssize_t length = readlink("/proc/self/exe", path, size - 1);
  if (length <= 0) {
    path[0] = 0;
    return false;
  }
  path[length] = 0;
  return true;
}

bool SetEnvironmentValue(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

bool GetEnvironmentValue(const char* name, char* value, size_t size) {
  const char* found = std::getenv(name);
  if (!found) return false;
  CopyString(value, found, size);
  return true;
}

void ExpandEnvironmentText(const char* text, char* expanded, size_t size) {
  // The rules of ExpandEnvironmentStringsA: a name runs to the next "%"; an
  // unset one is kept with both of its "%".
  expanded[0] = 0;
  while (*text) {
    const char* close = *text == '%' ? std::strchr(text + 1, '%') : nullptr;
    if (!close) {
      char piece[2] = {*text++, 0};
      AppendString(expanded, piece, size);
      continue;
    }
    char name[kNameBufferSize];
    size_t length = static_cast<size_t>(close - text - 1);
    CopyString(name, text + 1, length + 1 < sizeof name ? length + 1 : sizeof name);
    const char* value = length ? std::getenv(name) : nullptr;
    if (value) {
      AppendString(expanded, value, size);
    } else {
      size_t used = std::strlen(expanded);
      size_t kept = static_cast<size_t>(close - text + 1);
      if (used + 1 < size) CopyString(expanded + used, text, kept + 1 < size - used ? kept + 1 : size - used);
    }
    text = close + 1;
  }
}

uint32_t TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

uint32_t LastErrorValue() { return static_cast<uint32_t>(errno); }
void SetLastErrorValue(uint32_t value) { errno = static_cast<int>(value); }

bool IsMissingPathError(uint32_t value) { return value == ENOENT || value == ENOTDIR; }

void DescribeError(uint32_t value, char* text, size_t size) {
  CopyString(text, std::strerror(static_cast<int>(value)), size);
}

int CompareNoCaseN(const char* a, const char* b, int count) {
  // Names are UTF-8: characters are decoded and their upper cases compared.
  // `count` bounds the bytes taken from each string; a character cut by it
  // is compared by its bytes.
  size_t limit = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
  size_t i = 0, j = 0;
  for (;;) {
    bool endA = i >= limit || !a[i];
    bool endB = j >= limit || !b[j];
    if (endA || endB) return endA && endB ? 0 : endA ? -1 : 1;
    size_t lengthA, lengthB;
    uint32_t ca = DecodeUtf8(a + i, &lengthA);
    uint32_t cb = DecodeUtf8(b + j, &lengthB);
    if (i + lengthA > limit) ca = 0xDC00 + static_cast<unsigned char>(a[i]), lengthA = 1;
    if (j + lengthB > limit) cb = 0xDC00 + static_cast<unsigned char>(b[j]), lengthB = 1;
    ca = FoldUpper(ca);
    cb = FoldUpper(cb);
    if (ca != cb) return ca < cb ? -1 : 1;
    i += lengthA;
    j += lengthB;
  }
}

bool IsNtPlatform() { return true; }

bool EnableSecurityPrivileges() { return false; }

void LoadBuiltInText(unsigned id, char* text, size_t size) {
  struct Entry {
    unsigned id;
    const char* text;
  };
  static const Entry kTexts[] = {
#define VNK_TEXT(id, name, text) {id, text},
#include "message_texts.inc"
#undef VNK_TEXT
  };
  text[0] = 0;
  for (const Entry& entry : kTexts) {
    if (entry.id == id) CopyString(text, entry.text, size);
  }
}

}  // namespace vnk::platform
