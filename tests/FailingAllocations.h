#pragma once

// Allocations that fail on demand, as they do in a 32-bit address space that is full: the
// program's global operator new replaced. Include this in one source file of a test program,
// and only there.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tovrenic {

// While not 0, every allocation of at least this many bytes fails, on every thread.
inline std::atomic<std::size_t> failAllocationsFrom{0};

}  // namespace tovrenic

// GCC takes the frees below, inlined where its own new allocated, for a mismatch: they are the
// pair of the allocations above them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  const std::size_t from = tovrenic::failAllocationsFrom.load();
  if (from != 0 && size >= from) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
